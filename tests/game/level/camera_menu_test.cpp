/*
 * Checks how the camera follows the character in a flat stage, and that the on-screen menu button
 * leaves the level without touching saved data. Each test moves the character or alters the follow
 * component, runs frames through the harness and compares the camera's position with the
 * character's position plus a fixed offset.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"
#include "game/level/camera_follow.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

using engine::Vector3;

class CameraTest : public LevelTest {
 protected:
  CameraTest() : LevelTest(HarnessOptions{{StageNamesRoot()}}) {}
  void SetUp() override { Open("LevelFlat"); }
  static engine::GameObject* CameraObject() { return engine::GameObject::FindWithTag("MainCamera"); }
  static CameraFollow* Follow() { return CameraObject()->GetComponent<CameraFollow>(); }
  static Vector3 CameraPosition() { return CameraObject()->transform()->position(); }
};

TEST_F(CameraTest, ZoomIsFourAtStart) {
  // A fresh copy of the stage whose camera the designer left at another size.
  ASSERT_TRUE(h.LoadScene("LevelFlat"));
  CameraObject()->GetComponent<engine::Camera>()->SetOrthographicSize(9);
  h.Step();
  EXPECT_FLOAT_EQ(CameraObject()->GetComponent<engine::Camera>()->orthographicSize(), 4.0f);
}

TEST_F(CameraTest, LongFrameLandsExactlyOnTargetWhateverOffsetTheSceneGave) {
  Follow()->offset = {1, 2, 3};
  Player()->transform()->SetPosition({9, -2.55f, 0});
  // At a rate of 2 per second, 0.6 s would cover 1.2 of the way, so the camera must stop at the
  // target instead of overshooting.
  h.Engine().Frame(0.6f);
  EXPECT_EQ(Follow()->offset, Vector3(0, 0, -20));
  EXPECT_EQ(CameraPosition(), Player()->transform()->position() + Vector3(0, 0, -20));
}

TEST_F(CameraTest, TargetFarAwayIsReachedGraduallyAtTwicePerSecond) {
  // The long frame puts the camera on its target first, so the later gap in x is exactly 10.
  h.Engine().Frame(0.6f);
  Vector3 start = CameraPosition();
  Player()->transform()->SetPosition({Player()->transform()->position().x + 10, -2.55f, 0});
  h.Step();
  Vector3 target = Player()->transform()->position() + Vector3(0, 0, -20);
  // One frame of 0.02 s covers 2 * 0.02 of the way.
  EXPECT_NEAR(CameraPosition().x, start.x + (target.x - start.x) * 0.04f, 1e-4f);
  // After 21 frames 0.96^21 of the gap remains, about 4.2 of the 10 units.
  h.Step(20);
  EXPECT_LT(CameraPosition().x, target.x - 1.0f) << "still gliding, no cut";
}

TEST_F(CameraTest, NoTargetMeansTheCameraNeverMoves) {
  Follow()->playerTransform = nullptr;
  Vector3 start = CameraPosition();
  h.KeyDown(engine::KeyCode::D);
  h.Step(30);
  EXPECT_EQ(CameraPosition(), start);
}

TEST_F(CameraTest, MenuButtonGoesToTheMenuAndKeepsTheSavedState) {
  engine::PlayerPrefs::SetInt("Lives", 0);
  engine::PlayerPrefs::Save();
  h.Click("MenuButton");
  EXPECT_TRUE(h.Log().Has(engine::LogLevel::Info, "Going to Main Menu..."));
  h.Step();
  EXPECT_EQ(h.Engine().ActiveSceneName(), "MainMenu");
  // The default of 99 tells a lost key from a stored 0.
  EXPECT_EQ(h.Store().GetInt("Lives", 99), 0);
}

}  // namespace
}  // namespace game::test
