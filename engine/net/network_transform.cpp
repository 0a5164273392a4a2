/*
 * Carries an object's pose, body velocity and walk flag from the server to clients, and the
 * owner's facing and walk flag back. On the server, LateUpdate samples the state and raises the
 * dirty bit; OnSerialize then captures the state afresh and writes it. On a client, OnDeserialize
 * stores what arrives as the target and Update moves the object towards it frame by frame. The
 * local player's LateUpdate sends a command instead, which CmdSyncOwnerState applies to the
 * server's copy, so the result travels out with a later state.
 */
#include "engine/net/network_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/messages.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/render.h"

namespace engine {

uint16_t NetworkTransform::cmdSyncOwnerStateId = 0;

void NetworkTransform::Describe(TypeBuilder<NetworkTransform>& b) {
  b.Field("sendInterval", &NetworkTransform::sendInterval)
      .Field("smoothing", &NetworkTransform::smoothing)
      .Field("snapDistance", &NetworkTransform::snapDistance);
}

void NetworkTransform::RegisterCalls() {
  // The id stays 0 until this runs, so registration has to come before the first LateUpdate that
  // sends the command.
  cmdSyncOwnerStateId =
      RemoteCalls::RegisterCommand("NetworkTransform", "CmdSyncOwnerState", &NetworkTransform::CmdSyncOwnerState);
}

NetworkTransform::State NetworkTransform::Capture() const {
  State s;
  s.position = transform()->position();
  s.rotation = transform()->rotation();
  s.scale = transform()->localScale();
  if (auto* rb = GetComponent<Rigidbody2D>()) s.velocity = rb->velocity();
  if (auto* animator = GetComponent<Animator>()) s.walk = animator->GetBool("walk");
  return s;
}

// Nothing on the wire names the fields: ReadState must take them in this same order and with the
// same types.
void NetworkTransform::WriteState(NetworkWriter& w, const State& s) const {
  w.WriteVector3(s.position);
  w.WriteQuaternion(s.rotation);
  w.WriteVector3(s.scale);
  w.WriteVector2(s.velocity);
  w.WriteBool(s.walk);
}

NetworkTransform::State NetworkTransform::ReadState(NetworkReader& r) const {
  State s;
  s.position = r.ReadVector3(kMaxCoordinate);
  s.rotation = r.ReadQuaternion();
  s.scale = r.ReadVector3(kMaxScale);
  s.velocity = r.ReadVector2();
  if (std::fabs(s.velocity.x) > kMaxCoordinate || std::fabs(s.velocity.y) > kMaxCoordinate)
    throw NetworkFormatError("velocity beyond range");
  s.walk = r.ReadBool();
  return s;
}

namespace {

bool Within(float v, float limit) { return std::fabs(v) <= limit; }  // false for NaN
bool Within(Vector3 v, float limit) { return Within(v.x, limit) && Within(v.y, limit) && Within(v.z, limit); }

}  // namespace

bool NetworkTransform::Sendable(const State& s) {
  const Quaternion& q = s.rotation;
  // An all-zero quaternion gives 0 and describes no rotation; a NaN or infinite part, or a square
  // that overflows, gives a non-finite sum. Sendable refuses both.
  float norm = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return Within(s.position, kMaxCoordinate) && Within(s.scale, kMaxScale) && Within(s.velocity.x, kMaxCoordinate) &&
         Within(s.velocity.y, kMaxCoordinate) && std::isfinite(norm) && norm > 0;
}

void NetworkTransform::PutBack() {
  if (!reportedPutBack) {
    reportedPutBack = true;
    Log::Warning("'" + gameObject()->name() + "' (object " + std::to_string(netId()) +
                 ") left the range the game can use; put back at its last sent state");
  }
  // Before the first send there is no earlier state, so a default State with scale 1 is used.
  State good = hasSent ? sent : State{};
  transform()->SetPosition(good.position);
  transform()->SetRotation(good.rotation);
  transform()->SetLocalScale(good.scale);
  if (auto* rb = GetComponent<Rigidbody2D>()) {
    // The sent velocity is not restored, so the body does not carry on with the motion that took
    // it out of range.
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
  }
  // Opens the interval check in LateUpdate, which runs right after this, so the restored state can
  // go out in the same frame.
  nextSend = 0;
}

void NetworkTransform::LateUpdate() {
  if (isServer()) {
    // What the clients would refuse is never sent: the body goes back to its last good state.
    if (!Sendable(Capture())) PutBack();
    double now = Engine::Current().GameTime();
    // The tiny tolerance keeps rounding in the clock from pushing a send that is due into the next
    // frame.
    if (now + 1e-9 < nextSend) return;
    nextSend = now + sendInterval;
    State s = Capture();
    if (hasSent && s == sent) return;
    sent = s;
    hasSent = true;
    SetSyncVarDirtyBit(1);
    return;
  }
  // A server has returned by now, so a player hosted there sends itself no command.
  if (!isLocalPlayer()) return;
  Vector3 scale = transform()->localScale();
  auto* animator = GetComponent<Animator>();
  bool walk = animator && animator->GetBool("walk");
  // The first pass sends whatever the values are; later ones send only on a change.
  if (ownerHasSent && scale == ownerSent && walk == ownerWalkSent) return;
  ownerSent = scale;
  ownerWalkSent = walk;
  ownerHasSent = true;
  SendCommand(cmdSyncOwnerStateId, CallPayload(scale, walk));
}

void NetworkTransform::CmdSyncOwnerState(Vector3 scale, bool walk) {
  if (std::fabs(scale.x) > kMaxScale || std::fabs(scale.y) > kMaxScale || std::fabs(scale.z) > kMaxScale)
    throw NetworkFormatError("scale beyond range");
  // The owner turns its character by the signs of its scale; its size stays the server's.
  Vector3 size = transform()->localScale();
  // Takes the size from the server and the sign from the owner: current 2 with asked -0.5 gives
  // -2. A zero has no direction to offer and leaves the axis alone.
  auto turned = [](float current, float asked) { return asked == 0 ? current : std::copysign(current, asked); };
  transform()->SetLocalScale({turned(size.x, scale.x), turned(size.y, scale.y), turned(size.z, scale.z)});
  if (auto* animator = GetComponent<Animator>()) animator->SetBool("walk", walk);
}

void NetworkTransform::Teleport() {
  if (isServer()) {
    nextSend = 0;
    return;
  }
  // With the target on the current pose, Update finds no gap to glide across. The target's scale
  // and walk flag stay as last received.
  target.position = transform()->position();
  target.rotation = transform()->rotation();
  target.velocity = {};
  snapNext = false;
}

void NetworkTransform::Update() {
  if (isServer() || !hasTarget) return;
  Transform* t = transform();
  Vector3 position = t->position();
  Vector3 gap = target.position - position;
  float distance = std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z);
  if (snapNext || distance > snapDistance) {
    t->SetPosition(target.position);
    snapNext = false;
  } else {
    // At smoothing 20 a frame of 0.01 s covers a fifth of the gap; from 0.05 s on, the cap at 1
    // lands on the target instead of overshooting.
    float k = std::min(1.0f, Engine::Current().DeltaTime() * smoothing);
    t->SetPosition(position + gap * k);
  }
  t->SetRotation(target.rotation);
  if (auto* rb = GetComponent<Rigidbody2D>()) rb->SetVelocity(target.velocity);
  // Position, rotation and velocity follow the server even here; applying scale and walk too would
  // overwrite the owner's newer choice with an older echo.
  if (isLocalPlayer()) return;
  t->SetLocalScale(target.scale);
  if (auto* animator = GetComponent<Animator>()) animator->SetBool("walk", target.walk);
}

void NetworkTransform::OnSerialize(NetworkWriter& writer, bool initialState) {
  if (!initialState) writer.WriteVarUInt(syncVarDirtyBits());
  WriteState(writer, Capture());
}

void NetworkTransform::OnDeserialize(NetworkReader& reader, bool initialState) {
  // LateUpdate raises only bit 1, so an update with another mask is malformed. Initial states
  // carry no mask.
  if (!initialState && reader.ReadVarUInt() != 1) throw NetworkFormatError("transform mask");
  // If reading throws, the previous target stays in force.
  target = ReadState(reader);
  hasTarget = true;
}

}  // namespace engine
