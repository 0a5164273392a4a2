#pragma once
// Carries an object's movement from the server to the other copies, smoothed on the clients.

#include "engine/core/component_registry.h"
#include "engine/core/math.h"
#include "engine/net/network_behaviour.h"

namespace engine {

/// On the server's copy: every `sendInterval` seconds, when anything changed, the position,
/// rotation, scale, body velocity and the animator's "walk" flag go to every client (unreliable
/// channel; a lost update is replaced by the next). On a client's copy the object glides towards
/// the latest state, or jumps there when it is more than `snapDistance` away (a respawn).
/// A server's copy whose state leaves what clients accept (non-finite, beyond the coordinate
/// bounds) is put back at its last sent state instead of being sent.
/// The facing sign of the scale and "walk" are the owner's to decide (its controller turns and animates its own
/// copy): the local player's copy sends them to the server when they change, and keeps its own.
class NetworkTransform : public NetworkBehaviour {
 public:
  float sendInterval = 0.05f;
  /// Fraction of the remaining distance covered per second, as a rate (higher: tighter).
  float smoothing = 20;
  float snapDistance = 1.5f;

  void LateUpdate() override;
  void Update() override;
  void OnSerialize(NetworkWriter& writer, bool initialState) override;
  void OnDeserialize(NetworkReader& reader, bool initialState) override;
  int SyncChannel() const override { return 1; }

  /// The object was put somewhere on purpose (a respawn). On the server the new state goes out
  /// at this frame's end; on a client the copy stays where it was put until the next state
  /// arrives, instead of gliding back towards the last one.
  void Teleport();

  /// Server side of the owner's scale and "walk": the owner may turn its character by the signs
  /// of its scale, not resize it.
  void CmdSyncOwnerState(Vector3 scale, bool walk);

  static void Describe(TypeBuilder<NetworkTransform>& b);
  static void RegisterCalls();

 private:
  struct State {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    Vector2 velocity;
    bool walk = false;
    bool operator==(const State&) const = default;
  };
  State Capture() const;
  /// Within what every client accepts.
  static bool Sendable(const State& s);
  /// Back to the last state sent, at rest; logged once per object.
  void PutBack();
  void WriteState(NetworkWriter& w, const State& s) const;
  State ReadState(NetworkReader& r) const;

  static uint16_t cmdSyncOwnerStateId;
  State sent;
  bool hasSent = false;
  double nextSend = 0;
  State target;
  bool hasTarget = false;
  bool snapNext = true;
  Vector3 ownerSent;
  bool ownerWalkSent = false;
  bool ownerHasSent = false;
  bool reportedPutBack = false;
};

}  // namespace engine
