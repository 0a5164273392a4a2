/*
 * Sends the owner's keyboard input to the server as two commands and applies them to the body
 * there. Update sends the axis each frame and keeps a Space press in jumpRequest, which the next
 * FixedUpdate turns into a jump command. ServerMove and ServerJump each replace one velocity
 * component and carry the other over, so neither cancels the other. Facing and the walk animation
 * are set on the owner's copy, from the raw input rather than from the body's motion.
 */
#include "game/online/network_player_controller.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/input/input.h"

namespace game {

void NetworkPlayerController::Describe(engine::TypeBuilder<NetworkPlayerController>& b) {
  b.Field("moveSpeed", &NetworkPlayerController::moveSpeed)
      .Field("jumpForce", &NetworkPlayerController::jumpForce)
      .Field("groundCheck", &NetworkPlayerController::groundCheck)
      .Field("groundLayer", &NetworkPlayerController::groundLayer);
}

void NetworkPlayerController::RegisterCalls() {
  using engine::RemoteCalls;
  uint16_t move = RemoteCalls::RegisterCommand("NetworkPlayerController", "CmdMove", &NetworkPlayerController::ServerMove);
  uint16_t jump = RemoteCalls::RegisterCommand("NetworkPlayerController", "CmdJump", &NetworkPlayerController::ServerJump);
  // CmdMove and CmdJump send the header's compile-time ids, so the registered ids must equal them;
  // a mismatch throws here, at registration.
  if (move != kCmdMoveId || jump != kCmdJumpId)
    throw std::logic_error("NetworkPlayerController message ids differ from their signatures");
}

void NetworkPlayerController::Awake() {
  rb = GetComponent<engine::Rigidbody2D>();
  anim = GetComponent<engine::Animator>();
}

void NetworkPlayerController::Update() {
  if (!isLocalPlayer()) return;
  float x = engine::Input::GetAxisRaw("Horizontal");
  CmdMove(x);
  if (x < 0)
    transform()->SetLocalScale({-1, 1, 1});
  else if (x > 0)
    transform()->SetLocalScale({1, 1, 1});
  anim->SetBool("walk", x != 0);
  // GetKeyDown holds for a single frame, and a frame may pass without a physics step, so the press
  // is kept until FixedUpdate has sent it.
  if (engine::Input::GetKeyDown(engine::KeyCode::Space)) jumpRequest = true;
}

void NetworkPlayerController::FixedUpdate() {
  if (!isLocalPlayer() || !jumpRequest) return;
  CmdJump();
  jumpRequest = false;
}

void NetworkPlayerController::CmdMove(float x) { SendCommand(kCmdMoveId, engine::CallPayload(x)); }

void NetworkPlayerController::CmdJump() { SendCommand(kCmdJumpId, {}); }

void NetworkPlayerController::ServerMove(float x) {
  // The keyboard's axis gives -1..1; nothing a peer sends moves the character faster.
  x = std::clamp(x, -1.0f, 1.0f);
  rb->SetVelocity({moveSpeed * x, rb->velocity().y});
}

void NetworkPlayerController::ServerJump() {
  if (engine::Physics2D::OverlapCircle(groundCheck->position().xy(), 0.2f, groundLayer))
    rb->SetVelocity({rb->velocity().x, jumpForce});
}

}  // namespace game
