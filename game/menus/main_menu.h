#pragma once
// The main menu: continue from the saved stage, the menu's panels and its rewarded refill.

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/ui.h"
#include "game/services/reward_hookup.h"

namespace game {

/// Component of the scene "MainMenu". Every button and panel is optional: an unset one gets no
/// listener and no toggle. Main thread only.
class MainMenu : public engine::Behaviour {
 public:
  /// Not read by the menu.
  int MaxPlayers = 2;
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

  RewardHookup rewardHookup;
};

}  // namespace game
