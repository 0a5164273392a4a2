/*
 * Runs the real menu scene and checks its continue button, its panels and the refill of lives by a
 * rewarded advertisement. Tests write "Lives" and "SavedStage" first, call Open to load the menu
 * and run its start, then press buttons and look at the active scene, the panels, the log and the
 * store. Scene changes are checked after a further step. The reward tests also watch how many
 * handlers hang on the ad manager's OnRewardEarned, since that event belongs to the manager and a
 * second handler would refill twice.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui.h"
#include "game/menus/main_menu.h"
#include "game/services/ad_manager.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::LogLevel;

class MainMenuTest : public ServicesTest {
 protected:
  MainMenuTest() : ServicesTest(StoreOnDisk()) { Set("adivery.ad_seconds", 0.1); }

  /// Loads the menu and runs its first frame, so its start sequence has run.
  void Open() {
    ASSERT_TRUE(h.LoadScene("MainMenu"));
    h.Step();
  }
  static std::string Scene() { return engine::SceneManager::GetActiveSceneName(); }
  /// A panel of the menu's canvas, found even while hidden.
  static GameObject* Panel(const std::string& name) {
    // The search goes through the canvas's transform because a panel is hidden most of the time
    // and a search by name over the scene finds active objects. A name that does not exist gives
    // nullptr, which the callers would dereference.
    engine::Transform* t = GameObject::Find("Canvas")->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
  }
  // Needs a living AdManager, so call it only after Open, after CreateIfMissing or once a menu has
  // run its start.
  static Action& Rewards() { return AdManager::Instance->OnRewardEarned; }
  static MainMenu* Menu() { return GameObject::Find("MainMenu")->GetComponent<MainMenu>(); }
};

// What is saved before the menu opens and where Continue must lead. An optional without a value
// leaves its key unwritten, which is a different case from a stored zero.
struct ContinueCase {
  const char* name;
  std::optional<int> lives;
  std::optional<int> savedStage;
  const char* loads;  // nullptr: the game-over panel opens instead
};

class ContinueTest : public MainMenuTest, public ::testing::WithParamInterface<ContinueCase> {};

TEST_P(ContinueTest, LoadsTheSavedStageOnlyWithLivesLeft) {
  const ContinueCase& c = GetParam();
  if (c.lives) engine::PlayerPrefs::SetInt("Lives", *c.lives);
  if (c.savedStage) engine::PlayerPrefs::SetInt("SavedStage", *c.savedStage);
  Open();
  ASSERT_FALSE(Panel("GameOverPanel")->activeSelf()) << "the start sequence hides it";
  h.Click("ContinueButton");
  // The press asks for the scene; the following frame brings it in, so the active scene's name is
  // read after this step.
  h.Step();
  if (c.loads) {
    EXPECT_EQ(Scene(), c.loads);
    EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Continue Game Clicked"));
    // Adding 5 skips the letters of "Stage", so for "Stage7" the log line must end in the bare
    // number 7.
    EXPECT_TRUE(h.Log().Has(LogLevel::Info, std::string("بارگذاری مرحله: ") + (c.loads + 5)));
  } else {
    EXPECT_EQ(Scene(), "MainMenu");
    EXPECT_TRUE(Panel("GameOverPanel")->activeSelf());
    EXPECT_TRUE(h.Log().Has(LogLevel::Info, "جان نداری! باید تبلیغ ببینی."));
  }
}

// Missing lives count as lives left, because the menu falls back to a positive default, while a
// stored 0 or -1 opens the panel. A missing stage leads to Stage1.
INSTANTIATE_TEST_SUITE_P(Continue, ContinueTest,
                         ::testing::Values(ContinueCase{"LivesMissing", std::nullopt, 7, "Stage7"},
                                           ContinueCase{"OneLife", 1, 7, "Stage7"},
                                           ContinueCase{"StageMissing", 3, std::nullopt, "Stage1"},
                                           ContinueCase{"NoLives", 0, 7, nullptr},
                                           ContinueCase{"NegativeLives", -1, 7, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ToggleCase {
  const char* panel;
  const char* openButton;  // nullptr: the panel has only its close button
  const char* closeButton;
};

class PanelToggleTest : public MainMenuTest, public ::testing::WithParamInterface<ToggleCase> {};

// Every listener flips the panel's state instead of setting it. From hidden, the panel goes shown,
// hidden, shown, hidden through the four presses; PurchasePanel has no open button and stops after
// the first two.
TEST_P(PanelToggleTest, OpenAndCloseButtonsBothFlipThePanel) {
  const ToggleCase& c = GetParam();
  Open();
  GameObject* panel = Panel(c.panel);
  ASSERT_FALSE(panel->activeSelf());
  // Looked up through the panel because the button is inactive along with it. For the same reason
  // its listener is invoked directly at first; h.Click follows once the panel is visible.
  engine::Button* close = panel->transform()->Find(c.closeButton)->gameObject()->GetComponent<engine::Button>();
  // The close button toggles too, so pressed while its panel is hidden it shows it.
  close->onClick.Invoke();
  EXPECT_TRUE(panel->activeSelf());
  h.Click(c.closeButton);
  EXPECT_FALSE(panel->activeSelf());
  if (c.openButton) {
    h.Click(c.openButton);
    EXPECT_TRUE(panel->activeSelf());
    // The open panel may lie over its own open button, which then takes no press: its listener
    // toggles all the same.
    engine::GameObject::Find(c.openButton)->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_FALSE(panel->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Panels, PanelToggleTest,
                         ::testing::Values(ToggleCase{"SettingsPanel", "SettingsButton", "CloseSettingsButton"},
                                           ToggleCase{"MultiplayerPanel", "MultiplayerButton", "CloseMultiplayerButton"},
                                           ToggleCase{"ShopPanel", "ShopButton", "CloseShopButton"},
                                           ToggleCase{"AboutUsPanel", "AboutUsButton", "CloseAboutButton"},
                                           ToggleCase{"PurchasePanel", nullptr, "ClosePurchaseButton"}),
                         [](const auto& info) { return std::string(info.param.panel); });

TEST_F(MainMenuTest, ExitOnTheGameOverPanelReloadsTheMenu) {
  engine::PlayerPrefs::SetInt("Lives", 0);
  Open();
  // The scene's name is "MainMenu" before and after the reload, so the name proves nothing. The
  // reference turns false when the first menu object is destroyed, and that shows the reload.
  engine::Ref<MainMenu> first(Menu());
  h.Click("ContinueButton");
  h.Click("ExitButton");
  h.Step();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "خروج به منو."));
  EXPECT_FALSE(first) << "the menu scene was loaded again";
  EXPECT_EQ(Scene(), "MainMenu");
  EXPECT_FALSE(Panel("GameOverPanel")->activeSelf());
}

TEST_F(MainMenuTest, MenuThatCreatesTheManagerAttachesThroughOnReadyOnceAndOneRewardRefillsOnce) {
  ASSERT_FALSE(AdManager::Instance);
  // Starting from -3 tells a refill from an addition: the result must be 50, not 47.
  engine::PlayerPrefs::SetInt("Lives", -3);
  Open();
  ASSERT_TRUE(AdManager::Instance);
  // The menu can attach through the manager's ready event or through its own routine. The extra
  // frames give the second route time to run, and the count must still be 1.
  h.Step(3);
  EXPECT_EQ(Rewards().Count(), 1);
  engine::Ref<MainMenu> first(Menu());
  h.Click("ContinueButton");
  ASSERT_TRUE(Panel("GameOverPanel")->activeSelf());

  Rewards().Invoke();
  EXPECT_EQ(h.Store().GetInt("Lives"), 50);
  EXPECT_FALSE(Panel("GameOverPanel")->activeSelf());
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Reward earned: lives refilled to 50"), 1);
  // The reward handler asks for the menu again, and the old one dies in this step. The two steps
  // further down let the new menu attach, so a handler left behind by the old one would make the
  // count 2.
  h.Step();
  EXPECT_FALSE(first) << "the menu was loaded again";
  h.Step(2);
  EXPECT_EQ(Rewards().Count(), 1) << "the old menu's handler went with it";
}

TEST_F(MainMenuTest, MenuAfterTheManagerAttachesThroughItsRoutineOnTheFirstStep) {
  // With the manager already present before the menu loads, its ready moment has passed and the
  // menu must find it by itself.
  AdManager::CreateIfMissing();
  Open();
  EXPECT_EQ(Rewards().Count(), 1);
  h.Step(3);
  EXPECT_EQ(Rewards().Count(), 1);
}

TEST_F(MainMenuTest, WatchAdButtonShowsTheAdvertisementWhoseRewardRefills) {
  engine::PlayerPrefs::SetInt("Lives", 0);
  Open();
  // The first advertisement loads on the ad network's thread; its hand-over may already have
  // come in the menu's first frame.
  for (int i = 0; i < 3 && !h.Log().Contains("Ad Loaded"); ++i) DeliverHandOver();
  ASSERT_TRUE(h.Log().Contains("Ad Loaded"));
  h.Click("ContinueButton");
  h.Click("WatchAdButton");
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "CLICK AD BUTTON"));
  ASSERT_TRUE(sdk::Adivery::IsShowing());
  // The refill is expected to be in the saved file by the time the close is logged. The panel is
  // looked up one step later, when the reloaded menu has replaced the one whose panel was open.
  ASSERT_TRUE(h.StepUntil([this] { return h.Log().Has(LogLevel::Info, "Ad Closed"); }));
  EXPECT_EQ(h.SavedInt("Lives"), 50);
  h.Step();
  EXPECT_FALSE(Panel("GameOverPanel")->activeSelf());
}

TEST_F(MainMenuTest, WatchAdWithoutTheManagerStopsWithAnError) {
  engine::PlayerPrefs::SetInt("Lives", 0);
  Open();
  h.Click("ContinueButton");
  engine::Destroy(AdManager::Instance->gameObject());
  // Lets the destruction take effect, so the press meets a menu whose manager is really gone. The
  // click is still logged, because the log line comes before the manager is used.
  h.Step();
  h.Click("WatchAdButton");
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "CLICK AD BUTTON"));
  EXPECT_GE(h.Log().CountLevel(LogLevel::Error), 1);
}

// A menu without a canvas still attaches its reward handler. The refill stores 50 before it
// reaches for the missing panel, and the exception raised there keeps it from going on to the
// reload.
TEST_F(MainMenuTest, RefillWithoutAGameOverPanelSavesTheLivesButDoesNotReload) {
  // The free lives button is the one part a menu cannot do without.
  GameObject* freeLives = GameObject::Create("Btn_FreeLives");
  freeLives->AddComponent<engine::Button>();
  freeLives->AddComponent<engine::Text>();
  GameObject::Create("BareMenu")->AddComponent<MainMenu>();
  h.Step();
  engine::PlayerPrefs::SetInt("Lives", 0);
  // The ad manager raises rewards inside the engine's error boundary; here the test is the boundary.
  EXPECT_THROW(Rewards().Invoke(), engine::MissingReference);
  EXPECT_EQ(h.Store().GetInt("Lives"), 50);
  // A scene load would destroy this object, so a reference that still holds after a frame shows
  // that none was requested.
  engine::Ref<GameObject> menu(GameObject::Find("BareMenu"));
  h.Step();
  EXPECT_TRUE(menu) << "no reload";
}

}  // namespace
}  // namespace game::test
