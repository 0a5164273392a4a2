#pragma once

#include <cstdint>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/layer_mask.h"
#include "engine/core/routine.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/level/player_lives.h"
#include "game/services/reward_hookup.h"

namespace game {

/// The co-op character's controller; the same component runs on every copy of a player object.
/// The server's copy moves the body from the owner's input and resets every player after a
/// death; the local player's own copy reads the keyboard and on-screen buttons, sends its input
/// every physics step, reports its deaths and keeps this device's lives, game-over panel and
/// refills; every copy draws the rope once its pair is formed, and other players' copies are
/// tinted red. Needs on its object: NetworkIdentity, Rigidbody2D, Collider2D, Animator,
/// SpriteRenderer; optionally a LineRenderer for the rope.
class PlayerMovementOnline : public engine::NetworkBehaviour {
 public:
  static constexpr uint16_t kCmdMoveId =
      engine::MessageIdFromSignature("System.Void PlayerMovementOnline::CmdMove(System.Single,System.Boolean)");
  static constexpr uint16_t kCmdReportDeathId =
      engine::MessageIdFromSignature("System.Void PlayerMovementOnline::CmdReportDeath()");
  static constexpr uint16_t kRpcExecuteRespawnId =
      engine::MessageIdFromSignature("System.Void PlayerMovementOnline::RpcExecuteRespawn()");

  /// The largest input either way: the raw axis plus an on-screen button.
  static constexpr float kMaxInput = 2.0f;
  /// After a death reset, further deaths within this many seconds of game time are the same
  /// death: the server does not reset again and a device loses no further life. A report sent
  /// before its sender saw the reset, or a flood of them, thus costs one life.
  static constexpr double kRespawnGuardSeconds = 0.5;

  float moveSpeed = 2.0f;
  float jumpForce = 4.0f;
  engine::Ref<engine::Transform> groundCheck;
  engine::LayerMask groundLayer;
  /// The counter's value when "Lives" is missing, and the value a refill sets.
  int maxLives = 50;
  /// Looked up by the name "GameOverPanel" when unset.
  engine::Ref<engine::GameObject> gameOverPanel;
  /// Optional.
  engine::Ref<engine::Button> watchAdButton;
  /// Optional.
  engine::Ref<engine::Button> exitButton;
  /// Taken from the object named "LivesText" when unset.
  engine::Ref<engine::Text> livesText;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnDestroy() override;

  void OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
  void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;
  void OnStartServer() override;
  void OnStartLocalPlayer() override;

  /// Server only: ties this player to `targetPlayer` (synchronised to every client) and hides the
  /// waiting image.
  void SetConnectedPlayer(engine::GameObject* targetPlayer);
  /// The partner this copy is tied to, when it exists on this device.
  engine::GameObject* ConnectedPlayer() const { return connectedPlayer.Get(); }

  /// Action of the panel's watch-advertisement button: Google's rewarded advertisement.
  void WatchAdForLives();
  /// Action of the panel's exit button: loads "MainMenu"; the connection is left alone.
  void ExitToMenu();
  /// Takes one life without the network; no game code calls it.
  void Respawn();

  void DumpState(nlohmann::json& out) const override;
  static void Describe(engine::TypeBuilder<PlayerMovementOnline>& b);
  /// Registers the commands and the remote call under their signature texts.
  static void RegisterCalls();

 private:
  void CmdMove(float x, bool jump);
  void MovePlayer(float x, bool jump);
  void DrawRopePhysicsVisual();
  /// World height of the ground-check point at the feet; the body's own height without one.
  float FeetHeight() const;
  void CmdReportDeath();
  void DeathReset();
  void RpcExecuteRespawn();
  void RespawnStep();
  void UpdateLivesUI();
  void ShowGameOverPanel();
  void OnAdRewarded();
  void Register();
  engine::Routine RegisterAd();
  void PutAtStart();

  engine::Ref<engine::Rigidbody2D> rb;
  bool isGrounded = false;
  engine::Ref<engine::Animator> animator;
  engine::Vector2 startingPosition;
  int currentLives = 0;
  engine::Ref<engine::Collider2D> col;
  float inputX = 0;
  bool jumpPressed = false;
  engine::NetworkObjectRef connectedPlayer;
  engine::Ref<engine::LineRenderer> lineRenderer;
  engine::Ref<engine::GameObject> imageWait;

  /// Game time of the last death reset that moved this copy (server) and of the last life this
  /// copy lost to a respawn call (local player's own); negative: none yet.
  double lastDeathReset = -1;
  double lastRespawnLife = -1;

  RewardHookup rewardHookup;
  player_lives::GameOverPanel panel;
};

}  // namespace game
