#pragma once
// The main menu: continue from the saved stage, the menu's panels, its rewarded refill, the
// daily free lives and the shop's life packs.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/task.h"
#include "engine/platform/time_span.h"
#include "engine/ui/ui.h"
#include "game/services/bazar_purchase_manager.h"
#include "game/services/reward_hookup.h"

namespace game {

/// Component of the scene "MainMenu". Every button and panel is optional: an unset one gets no
/// listener and no toggle. Main thread only.
class MainMenu : public engine::Behaviour {
 public:
  /// Not read by the menu.
  int MaxPlayers = 2;
  /// The daily free lives button; looked up by the object name "Btn_FreeLives" when unset.
  engine::Ref<engine::Button> freeLivesButton;
  /// Not read by the menu.
  engine::Ref<engine::Text> timerText;
  /// The store client in use; a new one at every store start and every reconnection.
  std::shared_ptr<BazarPurchaseManager> bazarPurchaseManager;

  engine::Ref<engine::Button> continueButton;
  engine::Ref<engine::Button> settingsButton;
  engine::Ref<engine::Button> multiplayerButton;
  engine::Ref<engine::Button> shopButton;
  engine::Ref<engine::Button> aboutUsButton;

  engine::Ref<engine::GameObject> settingsPanel;
  engine::Ref<engine::GameObject> multiplayerPanel;
  engine::Ref<engine::GameObject> ShopPanel;
  engine::Ref<engine::GameObject> aboutUsPanel;
  engine::Ref<engine::GameObject> purchasePanel;

  engine::Ref<engine::Button> closeSettingsButton;
  engine::Ref<engine::Button> closeMultiplayerButton;
  engine::Ref<engine::Button> closeAboutButton;
  engine::Ref<engine::Button> closeShopButton;
  engine::Ref<engine::Button> closePurchaseButton;

  /// The shop's life packs: "p1_25_lives", "p2_50_lives", "p3_100_lives".
  engine::Ref<engine::Button> btn_25_lives;
  engine::Ref<engine::Button> btn_50_lives;
  engine::Ref<engine::Button> btn_100_lives;

  /// The menu's game-over panel, with its rewarded-advertisement and exit buttons.
  engine::Ref<engine::GameObject> gameOverPanel;
  engine::Ref<engine::Button> watchAdButton;
  engine::Ref<engine::Button> exitButton;

  /// Attaches Register to AdManager::OnReady while enabled.
  void OnEnable() override;
  void OnDisable() override;
  /// The start sequence: orientation, listeners, game-over panel hidden, ad manager, reward hookup.
  void Start() override;
  /// Detaches the reward handler from the ad manager's instance when it still exists.
  void OnDestroy() override;
  /// The daily check, so the free lives button turns available by itself.
  void Update() override;

  /// Asks the ad manager's instance for a rewarded advertisement; throws MissingReference
  /// without one.
  void WatchAdForLives();
  /// Loads "MainMenu" again.
  void ExitToMenu();

  /// The store start: a new store client, connected; once connected, the purchases the store
  /// still lists as owned are consumed and the lives of those never granted are added.
  engine::Task<void> init_bazar();
  /// One purchase of `product_id`: a 200 ms wait, a reconnection when the store never connected,
  /// the guard against a running purchase and a just-resumed application, then buy, consume,
  /// add the pack's lives and show the purchase-done panel.
  engine::Task<void> PurchaseAsync(std::string product_id);
  /// Sets the resume guard on pause; clears it half a second of game time after a resume.
  void OnApplicationPause(bool pause) override;

  static void Describe(engine::TypeBuilder<MainMenu>& b);

 private:
  void ContinueGame();
  void ShowGameOverPanel();
  /// Flips the panel's active state when it is set.
  void TogglePanel(const engine::Ref<engine::GameObject>& panel);
  void ToggleSettings();
  void ToggleMultiplayer();
  void ToggleShop();
  void ToggleAboutUs();

  /// Attaches OnAdRewarded to the ad manager's reward delegate, once.
  void Register();
  /// Waits one frame at a time until the ad manager exists, then Register.
  engine::Routine RegisterAd();
  /// The refill: "Lives" set to 50, the game-over panel hidden, the scene loaded again.
  void OnAdRewarded();

  /// Persistent key of the last daily claim, and the wait between claims.
  static constexpr const char* LastClaimTimeKey = "LastClaimTime";
  static constexpr int CooldownHours = 24;

  /// Enables the free lives button with its fixed label once 24 hours have passed since the
  /// stored claim; otherwise disables it and shows the time left. Throws on a damaged stored
  /// moment and without the button or its label.
  void CheckButtonStatus();
  /// The span's hours (whole days dropped), minutes and seconds as "HH:MM:SS".
  static std::string FormatTime(engine::TimeSpan span);
  /// Adds 50 lives and stores the current moment, each saved at once; the button's
  /// interactable flag is the only cooldown guard.
  void ClaimReward();

  engine::Routine ResetResumeGuard();

  RewardHookup rewardHookup;
  bool did_initial_bazar = false;
  bool purchaseInProgress = false;
  bool resumeGuard = false;
};

}  // namespace game
