// The co-op controller's roles, start, input, movement, rope drawing and pairing. Its deaths,
// lives and refills are in player_movement_online_lives.cpp.

#include "game/online/player_movement_online.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/system_info.h"
#include "game/level/camera_follow.h"
#include "game/level/mobile_input.h"
#include "game/online/rope_renderer.h"
#include "game/services/ad_manager.h"

namespace game {

using engine::Log;

void PlayerMovementOnline::Describe(engine::TypeBuilder<PlayerMovementOnline>& b) {
  b.Field("moveSpeed", &PlayerMovementOnline::moveSpeed)
      .Field("jumpForce", &PlayerMovementOnline::jumpForce)
      .Field("groundCheck", &PlayerMovementOnline::groundCheck)
      .Field("groundLayer", &PlayerMovementOnline::groundLayer)
      .Field("maxLives", &PlayerMovementOnline::maxLives)
      .Field("gameOverPanel", &PlayerMovementOnline::gameOverPanel)
      .Field("watchAdButton", &PlayerMovementOnline::watchAdButton)
      .Field("exitButton", &PlayerMovementOnline::exitButton)
      .Field("livesText", &PlayerMovementOnline::livesText);
}

void PlayerMovementOnline::RegisterCalls() {
  using engine::RemoteCalls;
  // The handler of each message is its server or client step; the texts name the messages.
  uint16_t ids[] = {
      RemoteCalls::RegisterCommand("PlayerMovementOnline", "CmdMove", &PlayerMovementOnline::MovePlayer),
      RemoteCalls::RegisterCommand("PlayerMovementOnline", "CmdReportDeath", &PlayerMovementOnline::DeathReset),
      RemoteCalls::RegisterClientRpc("PlayerMovementOnline", "RpcExecuteRespawn", &PlayerMovementOnline::RespawnStep)};
  // The order in ids follows the three registrations above. The senders use the header constants,
  // so a differing id throws here, before a message is sent under it.
  if (ids[0] != kCmdMoveId || ids[1] != kCmdReportDeathId || ids[2] != kRpcExecuteRespawnId)
    throw std::logic_error("PlayerMovementOnline message ids differ from their signatures");
}

void PlayerMovementOnline::Start() {
  Log::Info("Player ID: " + engine::SystemInfo::deviceUniqueIdentifier());

  lineRenderer = GetComponent<engine::LineRenderer>();
  if (lineRenderer) lineRenderer->SetEnabled(false);

  if (!livesText)
    if (engine::GameObject* label = engine::GameObject::Find("LivesText")) livesText = label->GetComponent<engine::Text>();
  // The search by name has to come before the panel is hidden on the next line. A missing panel is
  // tolerated, and so is a missing label.
  if (!gameOverPanel) gameOverPanel = engine::GameObject::Find("GameOverPanel");
  if (gameOverPanel) gameOverPanel->SetActive(false);

  currentLives = player_lives::Load(maxLives);

  animator = GetComponent<engine::Animator>();
  col = GetComponent<engine::Collider2D>();
  // Each player gets a material of its own. Without friction, a character pushed sideways against
  // a wall slides down instead of sticking to it.
  auto material = std::make_shared<engine::PhysicsMaterial2D>();
  material->friction = 0;
  material->bounciness = 0;
  col->SetSharedMaterial(material);

  rb = GetComponent<engine::Rigidbody2D>();
  // Wherever this copy stands when Start runs becomes its respawn point; DeathReset, RespawnStep
  // and PutAtStart all return it here.
  startingPosition = transform()->position().xy();
  rb->SetFreezeRotation(true);

  UpdateLivesUI();

  AdManager::CreateIfMissing();
  // The wait for the ad manager runs as a coroutine, so Start finishes without it.
  StartCoroutine(RegisterAd());

  if (!isLocalPlayer()) {
    auto* sprite = GetComponent<engine::SpriteRenderer>();
    if (!sprite) throw engine::MissingReference("no SpriteRenderer on '" + name() + "'");
    sprite->SetColor(engine::Color(1, 0, 0, 1));
  }
}

void PlayerMovementOnline::Update() {
  // This block stands before the local-player check so that other players' copies draw their rope
  // too. The line stays disabled until a partner resolves on this device.
  if (connectedPlayer.Get()) {
    if (lineRenderer && !lineRenderer->enabled()) lineRenderer->SetEnabled(true);
    DrawRopePhysicsVisual();
  }
  if (!isLocalPlayer()) return;

  float h = engine::Input::GetAxisRaw("Horizontal");
  bool keyJump = engine::Input::GetKeyDown(engine::KeyCode::Space);
  bool touchJump = MobileInput::isJumpPressed;
  // The touch flag is shared and is cleared once read, so one tap does not count again in the next
  // frame.
  MobileInput::isJumpPressed = false;
  jumpPressed = touchJump || keyJump;
  // The right button wins when both are held. The axis and a button add up: axis 1 with the right
  // button gives 2, axis 1 with the left button gives 0.
  inputX = h + (MobileInput::isRightPressed ? 1.0f : MobileInput::isLeftPressed ? -1.0f : 0.0f);
  animator->SetBool("walk", inputX != 0);
  // A held Space asks again every frame, so the character jumps again on landing.
  if (engine::Input::GetKey(engine::KeyCode::Space)) jumpPressed = true;
}

void PlayerMovementOnline::FixedUpdate() {
  if (!isLocalPlayer()) return;
  // Sent on every physics step, even with zero input: the zero is what makes the server stop the
  // horizontal motion after the keys are released.
  CmdMove(inputX, jumpPressed);
  jumpPressed = false;
}

void PlayerMovementOnline::CmdMove(float x, bool jump) {
  // On a host this copy is the server's: the layer runs MovePlayer at once, without a message.
  SendCommand(kCmdMoveId, engine::CallPayload(x, jump));
}

void PlayerMovementOnline::MovePlayer(float x, bool jump) {
  // The input is a direction: the axis and a button together give at most 2 either way, and
  // nothing a peer sends moves the character faster than that.
  x = std::clamp(x, -kMaxInput, kMaxInput);
  // Ground is tested on the server's copy at the moment the command runs, so the owner's jump flag
  // is a request that takes effect only when the feet touch groundLayer.
  isGrounded = engine::Physics2D::OverlapCircle(groundCheck->position().xy(), 0.2f, groundLayer) != nullptr;
  // The vertical speed is kept so that gravity and a running jump go on. With the default
  // moveSpeed of 2, an input of 2 gives 4 units per second.
  rb->SetVelocity({moveSpeed * x, rb->velocity().y});
  if (jump && isGrounded) rb->SetVelocity({rb->velocity().x, jumpForce});
  // Zero input matches neither branch, so the character keeps facing the way it last moved.
  if (x < 0)
    transform()->SetLocalRotation(engine::Quaternion::Euler(0, -180, 0));
  else if (x > 0)
    transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, 0));
}

// Places 15 points along the straight line between the players and lowers the inner ones by a half
// sine wave, so both ends stay on the players. It dereferences the partner unchecked; Update calls
// it only after finding one.
void PlayerMovementOnline::DrawRopePhysicsVisual() {
  if (!lineRenderer) return;
  constexpr int kPoints = 15;
  lineRenderer->SetPositionCount(kPoints);
  engine::Vector3 p1 = transform()->position();
  engine::Vector3 p2 = connectedPlayer.Get()->transform()->position();
  float dx = p2.x - p1.x, dy = p2.y - p1.y;
  float d = std::sqrt(dx * dx + dy * dy);
  // The slack shrinks with distance and is gone from 2 units on. At distance 1 the sag is 0.5, so
  // the middle point (i = 7, t = 0.5) hangs 0.5 * 1.5 = 0.75 below the line.
  float sag = 1.0f - 0.5f * d;
  if (sag < 0) sag = 0;
  constexpr float kPi = 3.1415927f;
  for (int i = 0; i < kPoints; ++i) {
    float t = std::clamp(static_cast<float>(i) / (kPoints - 1), 0.0f, 1.0f);
    engine::Vector3 point = engine::Vector3::Lerp(p1, p2, t);
    if (sag > 0) point.y += sag * std::sin(-kPi * t) * 1.5f;
    lineRenderer->SetPosition(i, point);
  }
  // The sag can reach below the feet, into the ground they stand on: the rope is drawn lying on
  // the lower pair of feet there instead.
  auto* partner = connectedPlayer.Get()->GetComponent<PlayerMovementOnline>();
  // A partner object without this controller has no feet height to ask for, so its own position
  // stands in.
  lineRenderer->floorY = std::min(FeetHeight(), partner ? partner->FeetHeight() : p2.y);
}

float PlayerMovementOnline::FeetHeight() const {
  return groundCheck ? groundCheck->position().y : transform()->position().y;
}

void PlayerMovementOnline::OnStartLocalPlayer() {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) throw engine::MissingReference("no main camera");
  auto* follow = camera->GetComponent<CameraFollow>();
  if (!follow) throw engine::MissingReference("no CameraFollow on the main camera");
  // Runs for this device's own player only, so the camera follows that one and not the partner's
  // copy.
  follow->playerTransform = transform();
  Log::Info("=== LOCAL PLAYER === " + std::to_string(netId()));
}

void PlayerMovementOnline::OnStartServer() {
  Log::Info("=== SERVER PLAYER === " + std::to_string(netId()));
  if (RopeRenderer::Instance) RopeRenderer::Instance->RegisterPlayer(gameObject());
}

void PlayerMovementOnline::SetConnectedPlayer(engine::GameObject* targetPlayer) {
  if (!engine::NetworkServer::active()) {
    Log::Warning(
        "[Server] function 'System.Void PlayerMovementOnline::SetConnectedPlayer(engine.GameObject)' called when "
        "server was not active");
    return;
  }
  // Bit 1 is the mask bit that OnSerialize and OnDeserialize test for connectedPlayer; it is set
  // only when Set returns true.
  if (connectedPlayer.Set(targetPlayer)) SetSyncVarDirtyBit(1);
  imageWait = engine::GameObject::Find("Image_wait");
  if (imageWait) imageWait->SetActive(false);
}

// A full state carries the partner alone, without a mask. An update starts with the mask, written
// even when it is zero, because the reader always expects it. OnDeserialize must read the same
// fields in the same order.
void PlayerMovementOnline::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
  if (initialState) {
    connectedPlayer.Write(writer);
    return;
  }
  uint64_t mask = syncVarDirtyBits();
  writer.WriteVarUInt(mask);
  if (mask & 1) connectedPlayer.Write(writer);
}

void PlayerMovementOnline::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
  if (initialState) {
    connectedPlayer.Read(reader);
    return;
  }
  uint64_t mask = reader.ReadVarUInt();
  // An unknown bit would announce a field this reader cannot consume, so the message is rejected
  // before anything is stored.
  if (mask & ~uint64_t{1}) throw engine::NetworkFormatError("dirty bits beyond connectedPlayer");
  if (mask & 1) connectedPlayer.Read(reader);
}

void PlayerMovementOnline::DumpState(nlohmann::json& out) const {
  out["currentLives"] = currentLives;
  out["inputX"] = inputX;
  out["connectedPlayer"] = connectedPlayer.Id();
  out["startingPosition"] = {startingPosition.x, startingPosition.y};
}

}  // namespace game
