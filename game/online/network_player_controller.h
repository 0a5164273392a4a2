#pragma once

#include <cstdint>

#include "engine/core/component_registry.h"
#include "engine/core/layer_mask.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"

namespace game {

/// A simpler networked controller, keyboard only: the local player's own copy sends its
/// horizontal input every frame and a jump after each press of Space; the server's copy sets
/// the body's velocity and jumps when it finds ground. The owner turns its copy by the sign of
/// its horizontal scale.
class NetworkPlayerController : public engine::NetworkBehaviour {
 public:
  static constexpr uint16_t kCmdMoveId =
      engine::MessageIdFromSignature("System.Void NetworkPlayerController::CmdMove(System.Single)");
  static constexpr uint16_t kCmdJumpId = engine::MessageIdFromSignature("System.Void NetworkPlayerController::CmdJump()");

  float moveSpeed = 2.0f;
  float jumpForce = 4.0f;
  engine::Ref<engine::Transform> groundCheck;
  engine::LayerMask groundLayer;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  static void Describe(engine::TypeBuilder<NetworkPlayerController>& b);
  static void RegisterCalls();

 private:
  void CmdMove(float x);
  void CmdJump();
  void ServerMove(float x);
  void ServerJump();

  engine::Ref<engine::Rigidbody2D> rb;
  engine::Ref<engine::Animator> anim;
  bool jumpRequest = false;
};

}  // namespace game
