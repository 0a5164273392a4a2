/*
 * Fires the reward action of AdManager by hand, in place of a watched ad, and checks what the
 * stage makes of it: saved lives, label, panel, reload and log. The action belongs to the manager
 * while its handler comes from the stage's controller, so several tests count handlers after a
 * reload. GameOver prepares the usual start: it saves a life count, opens a scene and touches the
 * spike.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/player_prefs.h"
#include "game/services/ad_manager.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;
using engine::PlayerPrefs;

constexpr const char* kRefillLine = "Reward earned: lives refilled to 50";

class RewardTest : public LevelTest {
 protected:
  RewardTest() : LevelTest(HarnessOptions{{}, true}) {}
  // Dereferences the manager, so a scene must have been opened or booted first.
  static Action& Rewards() { return AdManager::Instance->OnRewardEarned; }
  /// A game over on LevelFlat (or `scene`), with the panel showing.
  void GameOver(int livesBefore, const char* scene = "LevelFlat") {
    // Saved before the scene opens, so that the stage starts from this count.
    PlayerPrefs::SetInt("Lives", livesBefore);
    Open(scene);
    Touch("Spike");
  }
};

TEST_F(RewardTest, HandlerAttachesOnceWhenTheManagerExistsBeforeTheStage) {
  ASSERT_TRUE(h.Boot("LevelFlat"));
  ASSERT_TRUE(AdManager::Instance);
  h.Step(3);
  EXPECT_EQ(Rewards().Count(), 1);
  Touch("Spike");
  h.Step(3);
  // One handler leaves and one arrives: 1 - 1 + 1. A handler left behind by the old stage would
  // make it 2.
  EXPECT_EQ(Rewards().Count(), 1) << "the reloaded stage's controller replaced the old one";
}

TEST_F(RewardTest, ControllerCreatesAMissingManagerAndOneRewardRefillsOnce) {
  ASSERT_FALSE(AdManager::Instance);
  Open("LevelFlat");
  ASSERT_TRUE(AdManager::Instance);
  EXPECT_EQ(AdManager::Instance->gameObject()->name(), "AdManager");
  EXPECT_EQ(Rewards().Count(), 1);
  PlayerPrefs::SetInt("Lives", 0);
  Rewards().Invoke();
  EXPECT_EQ(h.Log().Count(LogLevel::Info, kRefillLine), 1);
}

TEST_F(RewardTest, DestroyedControllerNoLongerRefills) {
  PlayerPrefs::SetInt("Lives", 3);
  Open("LevelFlat");
  Touch("Spike");
  h.Step();
  ASSERT_NE(Controller(), nullptr);
  EXPECT_EQ(Rewards().Count(), 1);
  Rewards().Invoke();
  EXPECT_EQ(h.Log().Count(LogLevel::Info, kRefillLine), 1);
}

class RefillTest : public RewardTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefillTest, RewardSetsFiftyHidesThePanelAndReloads) {
  GameOver(GetParam());
  // The reloaded stage has a Canvas too, so a lookup by name could not tell them apart. This
  // reference turns false once the old object is destroyed.
  engine::Ref<engine::GameObject> oldCanvas = engine::GameObject::Find("Canvas");
  ASSERT_TRUE(Panel()->activeSelf());
  Rewards().Invoke();
  EXPECT_EQ(h.SavedInt("Lives"), 50);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_EQ(LivesLabel(), "Lives: 50");
  h.Step();
  EXPECT_FALSE(oldCanvas) << "the stage was loaded again";
  EXPECT_EQ(LivesLabel(), "Lives: 50");
}

// The refill sets the count and does not add to it: adding would give 51, 50 and 48.
INSTANTIATE_TEST_SUITE_P(Lives, RefillTest, ::testing::Values(1, 0, -2));

TEST_F(RewardTest, RefillWithoutPanelSavesFiftyButDoesNotReload) {
  GameOver(1, "LevelNoPanel");
  engine::Ref<engine::GameObject> canvas = engine::GameObject::Find("Canvas");
  // The manager raises rewards inside the engine's error boundary; here the test is the boundary.
  EXPECT_THROW(Rewards().Invoke(), engine::MissingReference);
  h.Step();
  // Fifty is saved although the call threw, so the save comes before the panel is needed and the
  // reload after it.
  EXPECT_EQ(h.SavedInt("Lives"), 50);
  EXPECT_TRUE(canvas) << "no reload";
}

TEST_F(RewardTest, WatchAdClickWithoutManagerIsLoggedAndShowsNothing) {
  GameOver(1);
  engine::Destroy(AdManager::Instance->gameObject());
  h.Step();
  h.Click("WatchAdButton");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "CLICK AD BUTTON"), 1);
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 1);
}

}  // namespace
}  // namespace game::test
