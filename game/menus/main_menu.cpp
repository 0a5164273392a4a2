/*
 * Wires the menu's buttons to their handlers and runs the menu from enabling to destruction. Start
 * sets the screen orientation, begins the store connection and adds the click listeners; from then
 * on clicks toggle panels, load scenes, ask for an advertisement, or go to the daily claim and the
 * store purchases. The rewarded refill has its own path: Register attaches OnAdRewarded through
 * rewardHookup, and OnDestroy takes it off again. Lives and the saved stage are read from
 * PlayerPrefs at the moment they are needed, so the menu keeps no copy of them.
 */
#include "game/menus/main_menu.h"

#include <functional>
#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/render.h"
#include "game/core/persistent_keys.h"
#include "game/core/scene_names.h"
#include "game/services/ad_manager.h"

namespace game {
namespace {

// Doubles as the value read when no lives are saved yet, so a new player passes the check in
// ContinueGame with 50 lives.
constexpr int kRefillLives = 50;

void OnClick(const engine::Ref<engine::Button>& button, std::function<void()> action) {
  if (engine::Button* b = button.Get()) b->onClick.AddListener(std::move(action));
}

}  // namespace

void MainMenu::Describe(engine::TypeBuilder<MainMenu>& b) {
  b.Field("MaxPlayers", &MainMenu::MaxPlayers)
      .Field("freeLivesButton", &MainMenu::freeLivesButton)
      .Field("timerText", &MainMenu::timerText)
      .Field("continueButton", &MainMenu::continueButton)
      .Field("settingsButton", &MainMenu::settingsButton)
      .Field("multiplayerButton", &MainMenu::multiplayerButton)
      .Field("shopButton", &MainMenu::shopButton)
      .Field("aboutUsButton", &MainMenu::aboutUsButton)
      .Field("settingsPanel", &MainMenu::settingsPanel)
      .Field("multiplayerPanel", &MainMenu::multiplayerPanel)
      .Field("ShopPanel", &MainMenu::ShopPanel)
      .Field("aboutUsPanel", &MainMenu::aboutUsPanel)
      .Field("purchasePanel", &MainMenu::purchasePanel)
      .Field("closeSettingsButton", &MainMenu::closeSettingsButton)
      .Field("closeMultiplayerButton", &MainMenu::closeMultiplayerButton)
      .Field("closeAboutButton", &MainMenu::closeAboutButton)
      .Field("closeShopButton", &MainMenu::closeShopButton)
      .Field("closePurchaseButton", &MainMenu::closePurchaseButton)
      .Field("btn_25_lives", &MainMenu::btn_25_lives)
      .Field("btn_50_lives", &MainMenu::btn_50_lives)
      .Field("btn_100_lives", &MainMenu::btn_100_lives)
      .Field("gameOverPanel", &MainMenu::gameOverPanel)
      .Field("watchAdButton", &MainMenu::watchAdButton)
      .Field("exitButton", &MainMenu::exitButton);
}

void MainMenu::OnEnable() {
  // Register can be reached from here and from RegisterAd, so it relies on Attach adding the
  // handler just once.
  rewardHookup.ListenForReady([self = engine::Ref<MainMenu>(this)] { self->Register(); });
}

void MainMenu::OnDisable() { rewardHookup.StopListeningForReady(); }

void MainMenu::Start() {
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  engine::Screen::autorotateToLandscapeLeft = true;
  engine::Screen::autorotateToLandscapeRight = false;
  engine::Screen::autorotateToPortrait = false;
  engine::Screen::autorotateToPortraitUpsideDown = false;

  // The task is not awaited, so Start goes on without the store's answer. A purchase clicked
  // before that answer finds did_initial_bazar false and makes its own connection.
  init_bazar();

  engine::Ref<MainMenu> self(this);
  OnClick(watchAdButton, [self] { self->WatchAdForLives(); });
  OnClick(exitButton, [self] { self->ExitToMenu(); });
  if (engine::GameObject* panel = gameOverPanel.Get()) panel->SetActive(false);

  OnClick(continueButton, [self] { self->ContinueGame(); });
  OnClick(settingsButton, [self] { self->ToggleSettings(); });
  OnClick(multiplayerButton, [self] { self->ToggleMultiplayer(); });
  OnClick(shopButton, [self] { self->ToggleShop(); });
  OnClick(aboutUsButton, [self] { self->ToggleAboutUs(); });
  // The close buttons flip their panel just as the open buttons do; they close it because it is
  // showing when they are clicked. The purchase panel has no open button here: PurchaseAsync shows
  // it.
  OnClick(closeSettingsButton, [self] { self->TogglePanel(self->settingsPanel); });
  OnClick(closeMultiplayerButton, [self] { self->TogglePanel(self->multiplayerPanel); });
  OnClick(closeShopButton, [self] { self->TogglePanel(self->ShopPanel); });
  OnClick(closeAboutButton, [self] { self->TogglePanel(self->aboutUsPanel); });
  OnClick(closePurchaseButton, [self] { self->TogglePanel(self->purchasePanel); });
  // These ids must match the ones PackLives compares with, since an id it doesn't know adds 0
  // lives.
  OnClick(btn_25_lives, [self] { self->PurchaseAsync("p1_25_lives"); });
  OnClick(btn_50_lives, [self] { self->PurchaseAsync("p2_50_lives"); });
  OnClick(btn_100_lives, [self] { self->PurchaseAsync("p3_100_lives"); });

  // This must come before the listener and the status check below: CheckButtonStatus dereferences
  // the button, here and again in each Update.
  if (!freeLivesButton) {
    engine::GameObject* found = engine::GameObject::Find("Btn_FreeLives");
    engine::Button* button = found ? found->GetComponent<engine::Button>() : nullptr;
    if (!button) throw std::runtime_error("MainMenu: no active scene object \"Btn_FreeLives\" with a button");
    freeLivesButton = button;
  }
  OnClick(freeLivesButton, [self] { self->ClaimReward(); });
  CheckButtonStatus();

  AdManager::CreateIfMissing();
  StartCoroutine(RegisterAd());
}

// A reward handler left attached would still be called on a manager that outlives this menu.
void MainMenu::OnDestroy() { rewardHookup.Detach(); }

void MainMenu::ContinueGame() {
  // A saved 0 shows the game-over panel and loads nothing; with no saved lives and no saved stage
  // the values are 50 and 1, so stage 1 loads.
  int lives = engine::PlayerPrefs::GetInt(PersistentKeys::Lives, kRefillLives);
  if (lives <= 0) {
    engine::Log::Info("جان نداری! باید تبلیغ ببینی.");
    ShowGameOverPanel();
    return;
  }
  engine::Log::Info("Continue Game Clicked");
  int stage = engine::PlayerPrefs::GetInt(PersistentKeys::SavedStage, 1);
  engine::Log::Info("بارگذاری مرحله: " + std::to_string(stage));
  engine::SceneManager::LoadScene(SceneNames::Stage(stage));
}

void MainMenu::ShowGameOverPanel() {
  if (engine::GameObject* panel = gameOverPanel.Get()) panel->SetActive(true);
}

void MainMenu::TogglePanel(const engine::Ref<engine::GameObject>& panel) {
  if (engine::GameObject* p = panel.Get()) p->SetActive(!p->activeSelf());
}

void MainMenu::ToggleSettings() { TogglePanel(settingsPanel); }
void MainMenu::ToggleMultiplayer() { TogglePanel(multiplayerPanel); }
void MainMenu::ToggleShop() { TogglePanel(ShopPanel); }
void MainMenu::ToggleAboutUs() { TogglePanel(aboutUsPanel); }

void MainMenu::WatchAdForLives() {
  engine::Log::Info("CLICK AD BUTTON");
  AdManager::Instance->ShowRewardedAd();
}

void MainMenu::ExitToMenu() {
  engine::Log::Info("خروج به منو.");
  engine::SceneManager::LoadScene(SceneNames::MainMenu);
}

void MainMenu::Register() {
  rewardHookup.Attach([self = engine::Ref<MainMenu>(this)] { self->OnAdRewarded(); });
}

// When the instance already exists the loop is skipped and Register runs without waiting a frame.
engine::Routine MainMenu::RegisterAd() {
  while (!AdManager::Instance) co_await engine::NextFrame{};
  Register();
}

// Sets the lives rather than adding to them: 0 and 3 both become 50. They are saved before the
// scene loads again, because that load replaces this menu.
void MainMenu::OnAdRewarded() {
  engine::Log::Info("Reward earned: lives refilled to 50");
  engine::PlayerPrefs::SetInt(PersistentKeys::Lives, kRefillLives);
  engine::PlayerPrefs::Save();
  gameOverPanel->SetActive(false);
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
}

}  // namespace game
