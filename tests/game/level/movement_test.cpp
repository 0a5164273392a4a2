/*
 * Checks how keyboard and on-screen input become walking, facing and jumping, and when the shared
 * on-screen flags are set and cleared. Stage tests feed input through the harness, run frames and
 * read the character's body, animator and rotation. The button tests call the handlers directly,
 * with no stage at all. The flags are static, so they outlast both a button and a scene; every
 * fixture here resets them around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

using engine::KeyCode;
using engine::Quaternion;

const Quaternion kFacingLeft = Quaternion::Euler(0, -180, 0);
const Quaternion kFacingRight = Quaternion::Euler(0, 0, 0);

// Compares by angle with a small tolerance, since a rotation that has passed through the transform
// may not match bit for bit.
bool IsFacing(const Quaternion& expected) {
  return Quaternion::Angle(LevelTest::Player()->transform()->localRotation(), expected) < 0.01f;
}

// Unchanged means that the character keeps the rotation it had before the input.
enum class Facing { Right, Left, Unchanged };

// One mix of a held key and held screen buttons, with the speed and facing it should give.
// KeyCode::None means that no key is pressed.
struct InputCase {
  const char* name;
  KeyCode key;
  bool screenLeft;
  bool screenRight;
  float velocityX;
  Facing facing;
};

class InputCombinationTest : public LevelTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputCombinationTest, KeyboardAxisPlusScreenDirectionDrivesTheCharacter) {
  const InputCase& c = GetParam();
  Open("LevelFlat");
  // Face the other way first, so every expected facing is a visible change (or its absence).
  Player()->transform()->SetLocalRotation(c.facing == Facing::Left ? kFacingRight : kFacingLeft);
  if (c.key != KeyCode::None) h.KeyDown(c.key);
  // The buttons get different pointer numbers, so that both can be held at once.
  if (c.screenLeft) h.PointerDown("Left", 1);
  if (c.screenRight) h.PointerDown("Right", 2);
  h.Step();

  EXPECT_FLOAT_EQ(Body()->velocity().x, c.velocityX);
  EXPECT_EQ(Player()->GetComponent<engine::Animator>()->GetBool("walk"), c.velocityX != 0);
  // Unchanged shares the left-facing branch on purpose: those cases were turned left above, so
  // still facing left means that nothing turned them.
  EXPECT_TRUE(IsFacing(c.facing == Facing::Right ? kFacingRight : kFacingLeft));
}

// The key and screen directions add up and are scaled by the speed of 2: D with the right button
// gives (1 + 1) * 2 = 4, and opposite ones cancel to 0. With both screen buttons held, right wins
// and gives 2.
INSTANTIATE_TEST_SUITE_P(
    Movement, InputCombinationTest,
    ::testing::Values(InputCase{"KeyRightScreenRight", KeyCode::D, false, true, 4.0f, Facing::Right},
                      InputCase{"KeyLeftScreenRight", KeyCode::Left, false, true, 0.0f, Facing::Unchanged},
                      InputCase{"KeyRightScreenLeft", KeyCode::Right, true, false, 0.0f, Facing::Unchanged},
                      InputCase{"ScreenBoth", KeyCode::None, true, true, 2.0f, Facing::Right},
                      InputCase{"ScreenLeft", KeyCode::None, true, false, -2.0f, Facing::Left},
                      InputCase{"KeyLeft", KeyCode::A, false, false, -2.0f, Facing::Left},
                      InputCase{"Nothing", KeyCode::None, false, false, 0.0f, Facing::Unchanged}),
    [](const auto& info) { return std::string(info.param.name); });

using MovementTest = LevelTest;

TEST_F(MovementTest, ReleasingInputStopsAtOnceAndKeepsFacingLeft) {
  Open("LevelFlat");
  h.KeyDown(KeyCode::A);
  h.Step(10);
  EXPECT_FLOAT_EQ(Body()->velocity().x, -2.0f);
  h.KeyUp(KeyCode::A);
  h.Step();
  EXPECT_FLOAT_EQ(Body()->velocity().x, 0.0f);
  EXPECT_TRUE(IsFacing(kFacingLeft));
}

TEST_F(MovementTest, HeldJumpButtonGivesOneJumpAndClearsTheRequest) {
  Open("LevelFlat");
  // Gives the character time to settle on the ground, as a jump requested in the air is dropped.
  h.Step(5);
  h.PointerDown("Jump");
  // No Step comes between the press and this check, so the press itself must include the frame in
  // which the controller jumps and clears the flag.
  EXPECT_FLOAT_EQ(Body()->velocity().y, 4.0f);
  EXPECT_FALSE(MobileInput::isJumpPressed);
  // Long enough to come down again. A second jump would show as a vertical speed or a height away
  // from the resting -2.55.
  h.Step(120);
  EXPECT_NEAR(Body()->velocity().y, 0.0f, 0.05f) << "no second jump while the button is held";
  EXPECT_NEAR(Player()->transform()->position().y, -2.55f, 0.05f);
}

TEST_F(MovementTest, JumpRequestInTheAirIsDroppedNotKeptForTheLanding) {
  Open("LevelFlat");
  h.Step(5);
  h.KeyDown(KeyCode::Space);
  h.Step();
  h.KeyUp(KeyCode::Space);
  h.Step(10);
  ASSERT_GT(Player()->transform()->position().y, -2.3f) << "airborne";
  float before = Body()->velocity().y;
  h.PointerDown("Jump");
  // A jump would set the speed to 4; falling on under gravity can only lower it.
  EXPECT_LT(Body()->velocity().y, before) << "no jump in the air";
  EXPECT_FALSE(MobileInput::isJumpPressed);
  h.Step(120);
  EXPECT_NEAR(Player()->transform()->position().y, -2.55f, 0.05f) << "no jump on landing";
}

TEST_F(MovementTest, HeldSpaceJumpsOnlyInTheFrameItGoesDown) {
  Open("LevelFlat");
  h.Step(5);
  h.KeyDown(KeyCode::Space);
  h.Step();
  EXPECT_FLOAT_EQ(Body()->velocity().y, 4.0f);
  // Space is never released, so a controller that looked at the held key would jump again on
  // landing.
  h.Step(120);
  EXPECT_NEAR(Player()->transform()->position().y, -2.55f, 0.05f);
  EXPECT_NEAR(Body()->velocity().y, 0.0f, 0.05f);
}

// A button's kind and the flags expected after a press. Kinds match by exact spelling, so "left",
// "JUMP" and an empty kind set nothing.
struct ButtonCase {
  const char* inputType;
  bool left, right, jump;  // flags after a pointer down
};

class MobileFlagsTest : public ::testing::Test {
 protected:
  // TearDown runs this too, so no flag set here leaks into a later test.
  void SetUp() override { MobileInput::isLeftPressed = MobileInput::isRightPressed = MobileInput::isJumpPressed = false; }
  void TearDown() override { SetUp(); }
};

class MobileInputTest : public MobileFlagsTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(MobileInputTest, DownSetsTheFlagOfItsKindAndUpClearsOnlyDirections) {
  MobileInput button;
  button.inputType = GetParam().inputType;
  engine::PointerEventData data{};
  button.OnPointerDown(data);
  EXPECT_EQ(MobileInput::isLeftPressed, GetParam().left);
  EXPECT_EQ(MobileInput::isRightPressed, GetParam().right);
  EXPECT_EQ(MobileInput::isJumpPressed, GetParam().jump);
  button.OnPointerUp(data);
  EXPECT_FALSE(MobileInput::isLeftPressed);
  EXPECT_FALSE(MobileInput::isRightPressed);
  EXPECT_EQ(MobileInput::isJumpPressed, GetParam().jump) << "only a controller clears the jump request";
}

INSTANTIATE_TEST_SUITE_P(Buttons, MobileInputTest,
                         ::testing::Values(ButtonCase{"Left", true, false, false}, ButtonCase{"Right", false, true, false},
                                           ButtonCase{"Jump", false, false, true}, ButtonCase{"left", false, false, false},
                                           ButtonCase{"JUMP", false, false, false}, ButtonCase{"", false, false, false}));

// Two left buttons are pressed and one is released. The flag is not a count, so it goes false
// although the second is still down.
TEST_F(MobileFlagsTest, FlagIsOneBooleanSharedByButtonsOfAKind) {
  MobileInput first, second;
  first.inputType = second.inputType = "Left";
  engine::PointerEventData data{};
  first.OnPointerDown(data);
  second.OnPointerDown(data);
  first.OnPointerUp(data);
  EXPECT_FALSE(MobileInput::isLeftPressed);
}

TEST_F(MovementTest, HeldDirectionCarriesIntoTheReloadedStage) {
  // With 5 lives the spike costs one and the stage reloads. The last life would open the panel
  // instead, and no new character would appear.
  engine::PlayerPrefs::SetInt("Lives", 5);
  Open("LevelFlat");
  h.PointerDown("Right");
  Touch("Spike");
  h.Step(2);
  ASSERT_NE(Controller(), nullptr);
  // The pointer was never lifted and the flag is not part of the scene, so the fresh character
  // walks at once.
  EXPECT_TRUE(MobileInput::isRightPressed);
  EXPECT_FLOAT_EQ(Body()->velocity().x, 2.0f);
}

TEST_F(MovementTest, JumpRequestWaitsWhileNoControllerRuns) {
  // Losing the last life keeps the stage loaded with its character inactive, so no controller is
  // left to consume the request.
  engine::PlayerPrefs::SetInt("Lives", 1);
  Open("LevelFlat");
  Touch("Spike");
  Panel()->SetActive(false);  // the game-over panel would take the press
  h.PointerDown("Jump");
  h.Step(3);
  EXPECT_TRUE(MobileInput::isJumpPressed);
}

}  // namespace
}  // namespace game::test
