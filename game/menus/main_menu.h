#pragma once
// The main menu: continue from the saved stage, the menu's panels, its rewarded refill and the
// daily free lives.

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/platform/time_span.h"
#include "engine/ui/ui.h"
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

  RewardHookup rewardHookup;
};

}  // namespace game
