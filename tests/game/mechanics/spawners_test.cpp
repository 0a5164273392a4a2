/*
 * Covers things that appear, rise, fade and get launched over time: drops above the player,
 * obstacles spawned by stage tag, the mover that carries and removes them, and a launcher's
 * sequence of balls. Tests start from one scene, and several add their own objects so that tag,
 * speed or template can be chosen freely. Results are mostly read by counting active copies by
 * name or by following one object frame by frame. Time checks stop just short of an interval and
 * then step just past it, at 0.02 s a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "game/mechanics/gorz_spawner.h"
#include "game/mechanics/simple_mover.h"
#include "game/mechanics/simple_spawner.h"
#include "tests/game/mechanics/mechanics_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;
using engine::Vector3;

class SpawnersTest : public MechanicsTest {
 protected:
  void SetUp() override { Open("MechMovers"); }

  /// Live copies named `name` (the template's root name), in creation order.
  static std::vector<engine::GameObject*> Copies(const std::string& name) {
    // Inactive objects with the same name are left out, so the count covers what is actually in
    // play. The pointers are good for immediate use; call again after stepping, since copies come
    // and go.
    std::vector<engine::GameObject*> out;
    for (engine::GameObject* o : engine::Engine::Current().Objects())
      if (o->name() == name && o->activeInHierarchy()) out.push_back(o);
    return out;
  }
  /// The character standing on the floor at x.
  void StandAt(float x) { Place(Player(), {x, -2.5f, 0}, 1); }
};

struct DropRow {
  const char* spawner;
  float xOffset;
};

class GorzSpawnTest : public SpawnersTest, public ::testing::WithParamInterface<DropRow> {};

// At the first entry at once, then every 0.8 s while the character stays: 2 above it and 2 to
// its right (to its left under "reverse").
TEST_P(GorzSpawnTest, DropsAboveThePlayerAtOnceAndThenEveryInterval) {
  const DropRow& row = GetParam();
  float x = PositionOf(row.spawner).x;
  StandAt(x);
  ASSERT_EQ(Copies("Gorz").size(), 1u);
  // Compared exactly in the frame of the entry, so the copy must still be where it was put,
  // measured from the player and not from the spawner.
  EXPECT_EQ(Copies("Gorz")[0]->transform()->position(), (Player()->transform()->position() + Vector3{row.xOffset, 2, 0}));
  // 0.78 s is 39 frames, one short of the interval. The 0.04 s that follows makes it 0.82 s and
  // must bring exactly one more copy.
  h.StepSeconds(0.78);
  EXPECT_EQ(Copies("Gorz").size(), 1u);
  h.StepSeconds(0.04);
  EXPECT_EQ(Copies("Gorz").size(), 2u);
  h.StepSeconds(0.8);
  EXPECT_EQ(Copies("Gorz").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Sides, GorzSpawnTest, ::testing::Values(DropRow{"Dropper", 2}, DropRow{"DropperReverse", -2}));

TEST_F(SpawnersTest, GorzStopsWhenThePlayerLeavesAndAQuickReturnWaitsForTheInterval) {
  float x = PositionOf("Dropper").x;
  StandAt(x);
  h.StepSeconds(0.2);
  Place(Player(), kAway, 1);
  // Longer than the interval with nobody inside, so a timer that kept spawning on its own would
  // show up as a second copy.
  h.StepSeconds(1);
  EXPECT_EQ(Copies("Gorz").size(), 1u);
  StandAt(x);  // well past the interval: at once
  EXPECT_EQ(Copies("Gorz").size(), 2u);
  // Out and back in takes two frames. If each entry spawned unconditionally, stepping in and out
  // quickly would flood the scene.
  Place(Player(), kAway, 1);
  StandAt(x);  // 0.04 s after a spawn: waits for the rest of the interval
  EXPECT_EQ(Copies("Gorz").size(), 2u);
  h.StepSeconds(0.8);
  EXPECT_EQ(Copies("Gorz").size(), 3u);
}

TEST_F(SpawnersTest, GorzWithoutItsTemplateFailsEveryFrameWhileThePlayerIsInside) {
  Get("Dropper")->GetComponent<GorzSpawner>()->objectToSpawn = {};
  StandAt(PositionOf("Dropper").x);
  h.Step(4);
  // One frame from StandAt plus four more gives five errors. A failed spawn therefore does not
  // start the 0.8 s wait, or there would be a single error here.
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 5);
  EXPECT_TRUE(Copies("Gorz").empty());
}

struct StageSpawnRow {
  const char* tag;
  Vector3 position;
  float interval;
  float speed;
  float rise;
};

class SimpleSpawnTest : public SpawnersTest, public ::testing::WithParamInterface<StageSpawnRow> {};

// The tag alone decides where, how often, how fast and how far; the first copy comes one interval
// after the start.
TEST_P(SimpleSpawnTest, SpawnsAtTheStagesPointEveryInterval) {
  const StageSpawnRow& row = GetParam();
  engine::GameObject* spawner = engine::GameObject::Create("Spawner");
  // The tag is set before the component is added, because the spawner takes its values from it.
  spawner->SetTag(row.tag);
  spawner->AddComponent<SimpleSpawner>()->spawnTemplate = {"rising_obstacle"};
  h.Step();
  EXPECT_EQ(h.Log().Count(LogLevel::Info, std::string("تگ آبجکت: ") + row.tag), 1);
  // The margin of 0.03 s keeps the check clear of rounding at the interval itself. StepUntil then
  // finds the exact frame of the first copy, and later checks are timed from there.
  h.StepSeconds(row.interval - 0.03);
  EXPECT_TRUE(Copies("RisingObstacle").empty());
  ASSERT_TRUE(h.StepUntil([] { return !Copies("RisingObstacle").empty(); }, 3));
  engine::GameObject* copy = Copies("RisingObstacle")[0];
  // The copy has not moved yet in the frame it appears. One step later it has risen speed x 0.02,
  // for example 0.04 at speed 2 or 0.08 at speed 4.
  EXPECT_EQ(copy->transform()->position(), row.position);
  auto* mover = copy->GetComponent<SimpleMover>();
  ASSERT_NE(mover, nullptr);
  // The copy's mover must carry the stage's speed and height, not whatever the template holds.
  EXPECT_EQ(mover->speed, row.speed);
  EXPECT_EQ(mover->maxHeight, row.rise);
  h.Step();
  EXPECT_NEAR(copy->transform()->position().y, row.position.y + row.speed * 0.02f, 1e-4);
  // One frame has already gone by since the first copy, so this ends slightly under one interval
  // after it. The next 0.04 s crosses the limit, which shows that the wait runs from copy to copy.
  h.StepSeconds(row.interval - 0.03);
  EXPECT_EQ(Copies("RisingObstacle").size(), 1u);
  h.StepSeconds(0.04);
  EXPECT_EQ(Copies("RisingObstacle").size(), 2u);
}

// "s14" and "s60" share all their values, while "s37" differs from them in place and height. "s8"
// and "Untagged" both expect the origin with interval 2.5, speed 2 and rise 5.
INSTANTIATE_TEST_SUITE_P(Stages, SimpleSpawnTest,
                         ::testing::Values(StageSpawnRow{"s7", {-8.52f, -1.34f, 0}, 2.5f, 2, 5},
                                           StageSpawnRow{"s14", {-7.53f, -1.25f, 0}, 1.4f, 4, 5},
                                           StageSpawnRow{"s60", {-7.53f, -1.25f, 0}, 1.4f, 4, 5},
                                           StageSpawnRow{"s37", {24.47f, -11.39f, 0}, 1.4f, 4, 11},
                                           StageSpawnRow{"s8", {0, 0, 0}, 2.5f, 2, 5},
                                           StageSpawnRow{"Untagged", {0, 0, 0}, 2.5f, 2, 5}));

TEST_F(SpawnersTest, SpawnerWithoutTemplateTriesEveryFrameOnceDue) {
  engine::GameObject* spawner = engine::GameObject::Create("Spawner");
  spawner->SetTag("s60");
  spawner->AddComponent<SimpleSpawner>();
  // "s60" has an interval of 1.4 s, so at 1.38 s nothing has been tried yet.
  h.StepSeconds(1.38);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
  h.Step(5);
  // Five frames lead to 1.48 s. At least four errors means a try in each frame once due, with one
  // frame of slack for rounding around 1.4 s; a timer that restarted after a failure would give
  // one.
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 4);
}

struct FadeRow {
  float speed;
  float rise;
};

class FadeTest : public SpawnersTest, public ::testing::WithParamInterface<FadeRow> {};

// At 0.02 s a frame: the copy rises speed x 0.02 a frame; from the frame it is `rise` above its
// start it also loses speed x 0.02 of alpha a frame, and goes in the frame that takes it to 0.
TEST_P(FadeTest, RisesThenFadesAtSpeedAlphaPerSecondAndGoes) {
  const FadeRow& row = GetParam();
  engine::GameObject* o = engine::GameObject::Create("Mover");
  o->transform()->SetPosition({5, 1, 0});
  o->AddComponent<engine::SpriteRenderer>()->SetMaterialColor({0.2f, 0.4f, 0.6f, 1});
  auto* mover = o->AddComponent<SimpleMover>();
  mover->speed = row.speed;
  mover->maxHeight = row.rise;
  // The reference turns false once the object is destroyed, which a raw pointer could not show.
  engine::Ref<engine::GameObject> ref = o;
  auto* sprite = o->GetComponent<engine::SpriteRenderer>();
  float step = row.speed * 0.02f;
  // These mirror the mover by simple addition, so each frame is compared with a value worked out
  // independently of it.
  float y = 1, alpha = 1;
  bool fading = false;
  int frames = 0;
  // The frame limit ends the loop if the object never goes away.
  while (ref && frames < 1000) {
    h.Step();
    ++frames;
    y += step;
    // Once set, this stays set. It is updated before the alpha, because the frame that reaches the
    // height already loses its first share of alpha.
    fading = fading || y >= 1 + row.rise;
    if (fading) alpha -= step;
    // Leaves before touching the object, which may be gone in this frame. The extra step after the
    // loop lets the removal finish before the reference is checked.
    if (alpha <= 0) break;
    ASSERT_TRUE(ref) << "gone early, frame " << frames;
    EXPECT_NEAR(o->transform()->position().y, y, 1e-3) << frames;
    EXPECT_NEAR(sprite->materialColor().a, alpha, 1e-4) << frames;
    EXPECT_FLOAT_EQ(sprite->materialColor().r, 0.2f);
  }
  h.Step();
  EXPECT_FALSE(ref) << "still there after its alpha reached 0";
  float fadeFrames = 1 / step;
  float riseFrames = row.rise / step;
  // At speed 2 and rise 2 a step is 0.04: 50 frames to rise and 25 to fade, 75 together. The frame
  // that reaches the height belongs to both, hence the tolerance.
  EXPECT_NEAR(frames, riseFrames + fadeFrames, 2);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FadeTest, ::testing::Values(FadeRow{2, 2}, FadeRow{4, 5}, FadeRow{2, 5}));

TEST_F(SpawnersTest, MoverWithoutRendererGoesWhenItWouldFade) {
  engine::GameObject* o = engine::GameObject::Create("Mover");
  auto* mover = o->AddComponent<SimpleMover>();
  mover->speed = 4;
  mover->maxHeight = 0.4f;  // 5 frames of 0.08
  engine::Ref<engine::GameObject> ref = o;
  // Four frames reach 0.32 of the 0.4, so the object must still exist. The sixth is past the
  // height, where with no renderer to fade it goes straight away and logs no error.
  h.Step(4);
  EXPECT_TRUE(ref);
  h.Step(2);
  EXPECT_FALSE(ref);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

class BallsTest : public SpawnersTest {
 protected:
  static engine::GameObject* Ball(const std::string& name) { return Child("Launcher", name); }
  static engine::Rigidbody2D* BallBody(const std::string& name) { return Ball(name)->GetComponent<engine::Rigidbody2D>(); }
  // Steps one frame inside the launcher's zone, so the first ball is already launched when this
  // returns.
  void EnterLauncher() { Place(Player(), PositionOf("Launcher") + Vector3{0, -0.5f, 0}, 1); }
  void Leave() { Place(Player(), kAway, 1); }
};

TEST_F(BallsTest, ListedBallsStartHiddenWithMassTen) {
  EXPECT_FALSE(Ball("Ball1")->activeSelf());
  EXPECT_FALSE(Ball("Ball3")->activeSelf());
  EXPECT_TRUE(Ball("Ball2")->activeSelf());  // not in the list
  EXPECT_EQ(BallBody("Ball1")->mass(), 10);
}

// Ball1 at once, the missing second entry costs its second, Ball3 after two seconds; each
// leaves upward at 150 / 10.
TEST_F(BallsTest, SequenceLaunchesOneASecondAndSkipsMissingEntries) {
  Vector3 start1 = Ball("Ball1")->transform()->position();
  EnterLauncher();
  ASSERT_TRUE(Ball("Ball1")->activeSelf());
  EXPECT_EQ(Ball("Ball1")->transform()->position(), start1);
  EXPECT_FLOAT_EQ(BallBody("Ball1")->velocity().y, 15);
  // The gap between the two checks spans the two-second mark: still hidden after 1.9 s, launched
  // by 2.05 s.
  h.StepSeconds(1.9);
  EXPECT_FALSE(Ball("Ball3")->activeSelf());
  h.StepSeconds(0.15);
  EXPECT_TRUE(Ball("Ball3")->activeSelf());
  // Ball3 may have been flying for a few frames by now, with gravity taking a little off its 15,
  // so the limit is 14.
  EXPECT_GT(BallBody("Ball3")->velocity().y, 14);
}

TEST_F(BallsTest, EntryDuringASequenceChangesNothingAndOneAfterItsLastWaitStartsAgain) {
  Vector3 start1 = Ball("Ball1")->transform()->position();
  EnterLauncher();
  Leave();
  h.StepSeconds(0.5);
  float midAir = Ball("Ball1")->transform()->position().y;
  EnterLauncher();
  // A restarted sequence would have put Ball1 back at its start. Being more than 1 above it and
  // close to its height before the entry shows that it flew on undisturbed.
  EXPECT_GT(Ball("Ball1")->transform()->position().y, start1.y + 1);
  EXPECT_NEAR(Ball("Ball1")->transform()->position().y, midAir, 0.5f);
  Leave();
  h.StepSeconds(2.6);  // three entries, one second each, from the first entry
  EnterLauncher();
  EXPECT_EQ(Ball("Ball1")->transform()->position(), start1);
  EXPECT_FLOAT_EQ(BallBody("Ball1")->velocity().y, 15);
}

TEST_F(BallsTest, BallLogsEveryContactAndHidesOnlyOnAnObstacle) {
  EnterLauncher();
  Leave();
  h.StepSeconds(4);
  // Ball3 went up into the roof, tagged "Obstacle"; Ball1 came down on the untagged floor.
  EXPECT_FALSE(Ball("Ball3")->activeSelf());
  EXPECT_TRUE(Ball("Ball1")->activeSelf());
  EXPECT_GE(h.Log().Count(LogLevel::Info, "bd -> Obstacle"), 3);
}

TEST_F(BallsTest, RelaunchedBallStartsWithoutSpin) {
  EnterLauncher();
  Leave();
  // Past the three waits of one second each, so the next entry starts a new sequence instead of
  // being ignored.
  h.StepSeconds(3.1);
  // Position and velocity are reset by a launch; spin is separate state that would otherwise carry
  // over from the previous flight.
  BallBody("Ball1")->SetAngularVelocity(360);
  EnterLauncher();
  EXPECT_EQ(BallBody("Ball1")->angularVelocity(), 0);
}

// The body that was hit decides: a tagged body whose collider sits on an untagged child hides the
// ball; an untagged body with a tagged child collider does not.
TEST_F(BallsTest, BallJudgesTheBodysObjectNotTheCollidersObject) {
  struct Row {
    const char* bodyTag;
    const char* colliderTag;
    bool hides;
  };
  for (const Row& row : {Row{"Obstacle", "Untagged", true}, Row{"Untagged", "Obstacle", false}}) {
    engine::GameObject* body = engine::GameObject::Create("Lid");
    body->SetTag(row.bodyTag);
    body->AddComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Static);
    engine::GameObject* part = engine::GameObject::Create("LidPart");
    part->SetTag(row.colliderTag);
    // The child has a collider but no body of its own, so its collider belongs to the parent's
    // body and the two tags can disagree.
    part->transform()->SetParent(body->transform());
    part->AddComponent<engine::BoxCollider2D>();
    engine::GameObject* ball = Ball("Ball2");
    // The first row hides the ball, so it has to be shown again for the second. Ball2 is not in
    // the launcher's list, so no sequence interferes.
    ball->SetActive(true);
    body->transform()->SetPosition(ball->transform()->position() + Vector3{0, 2, 0});
    BallBody("Ball2")->SetVelocity({0, 8});
    // At 8 upward, 30 frames cover at most 4.8 units, enough to meet a lid 2 above.
    h.Step(30);
    EXPECT_EQ(!ball->activeSelf(), row.hides) << row.bodyTag;
    // Removed before the next row, or the tagged lid could still be hit and decide the second
    // result.
    engine::Destroy(body);
    h.Step();
  }
}

TEST_F(BallsTest, MissingBallIsSkippedAndTheOthersGoBackToTheirOwnStarts) {
  Vector3 start3 = Ball("Ball3")->transform()->position();
  engine::Destroy(Ball("Ball1"));
  h.Step();
  EnterLauncher();
  h.StepSeconds(2.05);
  EXPECT_TRUE(Ball("Ball3")->activeSelf());
  // The list entry of the destroyed ball must keep its place: if the remaining starts moved up by
  // one, Ball3 would be launched from another ball's position.
  EXPECT_NEAR(Ball("Ball3")->transform()->position().x, start3.x, 1e-4);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace game::test
