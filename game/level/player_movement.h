#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/level/player_lives.h"
#include "game/services/reward_hookup.h"

namespace game {


/// The single-player character's controller: walking and jumping from the keyboard and the
/// on-screen buttons, the ground test, facing, the walk animation, and the life counter kept
/// under "Lives". A solid contact with an "Obstacle" costs a life and reloads the stage; at zero
/// or below the game-over panel offers a rewarded advertisement that refills to 50.
/// Needs on its object: a Rigidbody2D, a Collider2D and an Animator.
class PlayerMovement : public engine::Behaviour {
 public:
  /// Horizontal velocity per unit of input; set to 2 at start whatever the scene gave.
  float moveSpeed = 0.5f;
  /// Vertical velocity of a jump; set to 4 at start whatever the scene gave.
  float jumpForce = 1.0f;
  /// Point at the character's feet where the ground is tested; set in the scene.
  engine::Ref<engine::Transform> groundCheck;
  /// Layers that count as ground; set in the scene.
  engine::LayerMask groundLayer;
  /// The game-over panel; looked up by the name "GameOverPanel" when unset.
  engine::Ref<engine::GameObject> gameOverPanel;
  /// The panel's watch-advertisement button; optional.
  engine::Ref<engine::Button> watchAdButton;
  /// The panel's exit button; optional.
  engine::Ref<engine::Button> exitButton;
  /// The lives label; taken from the object named "LivesText" when unset.
  engine::Ref<engine::Text> livesText;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnDestroy() override;
  void DumpState(nlohmann::json& out) const override;

  /// The death step: takes one life, saves it, then reloads the stage or, at zero or below,
  /// shows the game-over panel. Does not deactivate the character.
  void Respawn();
  /// Action of the watch-advertisement button: asks the ad manager for a rewarded advertisement.
  void WatchAdForLives();
  /// Action of the exit button: loads "MainMenu".
  void ExitToMenu();

  static void Describe(engine::TypeBuilder<PlayerMovement>& b);

 private:
  void UpdateLivesUI();
  void ShowGameOverPanel();
  void OnAdRewarded();
  void Register();
  engine::Routine RegisterAd();

  engine::Ref<engine::Rigidbody2D> rb;
  bool isGrounded = false;
  engine::KeptPosition groundCheckAt;
  engine::Ref<engine::Animator> animator;
  int maxLives = 50;
  int currentLives = 0;
  engine::Ref<engine::Collider2D> col;

  RewardHookup rewardHookup;
  player_lives::GameOverPanel panel;
};

}  // namespace game
