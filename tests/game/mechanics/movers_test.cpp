#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/persistent_store.h"
#include "engine/core/time.h"
#include "engine/render/render.h"
#include "game/level/player_movement.h"
#include "game/mechanics/moving_platform.h"
#include "game/mechanics/rotate_obstacle.h"
#include "game/mechanics/rotator_z.h"
#include "tests/game/mechanics/mechanics_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;
using engine::Quaternion;
using engine::Vector3;

class MoversTest : public MechanicsTest {
 protected:
  explicit MoversTest(bool storeOnDisk = false) : MechanicsTest(HarnessOptions{{}, storeOnDisk}) {}
  void SetUp() override { Open("MechMovers"); }
  static engine::GameObject* Crate() { return Get("Crate"); }
  /// Enters the arm's zone beside the blade, which would kill.
  void EnterArm(const std::string& arm, engine::GameObject* mover = Player()) { Enter(Get(arm), mover, {2, -1.5f, 0}); }
};

TEST_F(MoversTest, SpinnerTurnsFiveHundredDegreesPerSecondForEver) {
  engine::Transform* t = Get("Spinner")->transform();
  Quaternion before = t->rotation();
  h.Step(3);  // 3 x 0.02 s x 500 = 30 degrees
  EXPECT_NEAR(Quaternion::Angle(before, t->rotation()), 30, 0.01);
  EXPECT_NEAR(t->eulerAngles().x, 0, 1e-3);
  h.Step(50);
  EXPECT_TRUE(Exists("Spinner"));
}

TEST_F(MoversTest, SpinnerTurnsAtTheSpeedItHasInEachFrame) {
  engine::GameObject* spinner = Get("Spinner");
  auto* rotator = spinner->GetComponent<RotatorZ>();
  ASSERT_NE(rotator, nullptr);
  engine::Transform* t = spinner->transform();
  // Speeds repeated and changed: each frame turns by what its own speed makes, to the bit.
  for (float speed : {500.0f, 500.0f, -120.0f, -120.0f, 0.0f, 0.0f, 500.0f}) {
    rotator->rotationSpeed = speed;
    Quaternion before = t->localRotation();
    h.Step();
    Quaternion expected = (before * Quaternion::Euler(0, 0, speed * engine::Time::deltaTime())).Normalized();
    EXPECT_EQ(t->localRotation(), expected) << speed;
  }
}

TEST_F(MoversTest, VerticalSpinnerTurnsAboutItsYAxisAndGoesAtTheGround) {
  engine::Transform* t = Get("ShelfSpinner")->transform();
  h.Step(2);
  Vector3 e = t->eulerAngles();
  EXPECT_NEAR(e.z, 0, 1e-3);
  EXPECT_GT(std::abs(Quaternion::Angle(Quaternion::identity(), t->rotation())), 1);
  // The kinematic one stands in the floor, tagged "Ground"; another falls onto it; this one lies
  // on an untagged shelf.
  EXPECT_FALSE(Exists("GroundedSpinner"));
  ASSERT_TRUE(h.StepUntil([] { return !Exists("FallingSpinner"); }, 200));
  h.Step(50);
  EXPECT_TRUE(Exists("ShelfSpinner"));
}

struct SwingRow {
  const char* arm;
  float yaw;  // 180 with the tag "reverse"
};

class SwingTest : public MoversTest, public ::testing::WithParamInterface<SwingRow> {};

// The arm goes to (0, yaw, 0) at once (it starts there or turns there), waits 1 s, eases to
// (0, yaw, -90) and lands on it exactly, waits 1 s, and comes back; a second entry adds nothing.
TEST_P(SwingTest, SwingsBetweenItsTwoRotationsWithPauses) {
  const SwingRow& row = GetParam();
  engine::Transform* arm = Child(row.arm, "Arm")->transform();
  const Quaternion rest = Quaternion::Euler(0, row.yaw, 0);
  const Quaternion out = Quaternion::Euler(0, row.yaw, -90);
  h.Step(20);
  EXPECT_EQ(arm->rotation(), Quaternion::identity());

  EnterArm(row.arm);
  ASSERT_TRUE(h.StepUntil([&] { return arm->rotation() == rest; }, 200));
  int waited = 2;
  EnterArm(row.arm);  // a later entry starts nothing (two frames)
  while (arm->rotation() == rest && waited < 200) {
    h.Step();
    ++waited;
  }
  EXPECT_NEAR(waited * 0.02, 1.0, 0.03);
  // First step of the move: frame time x rate = 0.1 of the way to -90 degrees.
  EXPECT_NEAR(Quaternion::Angle(arm->rotation(), rest), Quaternion::Angle(rest, Quaternion::Lerp(rest, out, 0.1f)),
              1e-3);
  int moving = 1;
  while (!(arm->rotation() == out) && moving < 500) {
    h.Step();
    ++moving;
  }
  EXPECT_EQ(arm->rotation(), out);
  // Easing 0.1 per frame at 50 frames a second: about 1.3 s from 90 degrees to within 0.1.
  EXPECT_NEAR(moving * 0.02, 1.3, 0.1);
  h.StepSeconds(1.05);
  EXPECT_GT(Quaternion::Angle(arm->rotation(), out), 1);
  ASSERT_TRUE(h.StepUntil([&] { return arm->rotation() == rest; }, 200));
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Arms, SwingTest, ::testing::Values(SwingRow{"Arm", 0}, SwingRow{"ArmReverse", 180}));

// Each move fails at its first step and the swing goes on: one error line at the entry and one
// after each pause of 1 s; a second entry starts no second swing.
TEST_F(MoversTest, SwingWithoutItsArmFailsAtEveryMoveAndGoesOn) {
  Get("Arm")->GetComponent<RotateObstacle>()->daste_tigh1 = nullptr;
  EnterArm("Arm");
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  h.StepSeconds(5.1);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 6);
  EnterArm("Arm");
  h.StepSeconds(0.9);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 7);
  EXPECT_TRUE(h.Log().Contains("[error] RotateObstacle.routine on 'Arm': ")) << h.Log().Lines().back();
}

TEST_F(MoversTest, CrateInTheArmsZoneStartsNothing) {
  EnterArm("Arm", Crate());
  h.Step(100);
  EXPECT_EQ(Child("Arm", "Arm")->transform()->rotation(), Quaternion::identity());
}

class PlatformTest : public MechanicsTest {
 protected:
  PlatformTest() : MechanicsTest(HarnessOptions{{}, true}) {}

  void OpenWithLives(int lives) {
    h.Store().SetInt("Lives", lives);
    ASSERT_TRUE(h.Store().Save());
    Open("MechMovers");
  }
  /// "Lives" as a fresh store over the save file reads it.
  int LivesOnDisk() {
    engine::PersistentStore s;
    EXPECT_TRUE(s.Open(h.DataDir() / "saves.db"));
    return s.GetInt("Lives", -1);
  }
  static MovingPlatform* Lift() { return Get("Lift")->GetComponent<MovingPlatform>(); }
  static float LiftY() { return PositionOf("Lift").y; }
  /// Puts the character on the platform, inside its zone.
  void Ride(int frames = 1) { Land(Get("Lift"), 0.62f, Player(), frames); }
};

TEST_F(PlatformTest, RisesWhileThePlayerIsInsideAndHaltsWhenTheyLeave) {
  OpenWithLives(10);
  h.Step(10);
  EXPECT_EQ(LiftY(), -2);
  Ride(10);
  float risen = LiftY();
  EXPECT_NEAR(risen, -2 + 2 * 0.02f * 10, 0.041f);
  Place(Player(), kAway, 10);
  EXPECT_FLOAT_EQ(LiftY(), risen);
  Ride(10);
  EXPECT_GT(LiftY(), risen + 0.3f);  // on from where it stopped, not from the start
}

// The target rises along its own up axis: turned a quarter to the left, it goes towards -X at
// the same speed and its height (the one compared with maxHeight) stays.
TEST_F(PlatformTest, TurnedTargetRisesAlongItsOwnUpAxis) {
  OpenWithLives(10);
  engine::GameObject* turned = engine::GameObject::Create("Turned");
  turned->transform()->SetPosition({70, 0, 0});
  turned->transform()->SetRotation(Quaternion::Euler(0, 0, 90));
  Lift()->targetObject = turned;
  Ride(10);
  EXPECT_NEAR(turned->transform()->position().x, 70 - 2 * 0.02f * 10, 0.041f);
  EXPECT_LT(turned->transform()->position().x, 70 - 0.3f);
  EXPECT_NEAR(turned->transform()->position().y, 0, 1e-4);
}

TEST_F(PlatformTest, AtTheTopWithLivesLeftOneLifeIsSavedAndTheStageReloads) {
  OpenWithLives(10);
  Lift()->maxHeight = -1.5f;
  Ride(20);
  EXPECT_EQ(LivesOnDisk(), 9);
  h.Step(2);
  EXPECT_EQ(LiftY(), -2);  // the reloaded stage has it where the scene puts it
  EXPECT_EQ(LivesOnDisk(), 9);
}

TEST_F(PlatformTest, AtTheTopWithTheLastLifeThePanelOpensAndOnlyOneLifeGoes) {
  OpenWithLives(1);
  Lift()->maxHeight = -1.5f;
  Ride(200);  // the character stays on the platform the whole time
  EXPECT_EQ(LivesOnDisk(), 0);
  EXPECT_TRUE(Panel()->activeSelf());
}

TEST_F(PlatformTest, TargetAlreadyAtTheTopCostsALifeInTheFirstFrameInside) {
  OpenWithLives(10);
  Lift()->maxHeight = -2;
  Ride(1);
  EXPECT_EQ(LivesOnDisk(), 9);
}

TEST_F(PlatformTest, WithoutTheControllerTheTopIsAnErrorAndCostsNothing) {
  OpenWithLives(10);
  Lift()->maxHeight = -1.5f;
  Lift()->playerMovement = nullptr;
  Ride(60);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(LivesOnDisk(), 10);
}

}  // namespace
}  // namespace game::test
