#pragma once
// The networked face of a game object: its object id and the roles of this copy.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace engine {

class NetworkBehaviour;

/// Marks an object as networked. A spawned object (a player) has one copy on the server and one
/// on every client, all under the same object id; a scene object gets its id from its place in
/// the scene, the same on every side. Its NetworkBehaviours are numbered in component order.
class NetworkIdentity : public Behaviour {
 public:
  /// 0 until the object is spawned (or its scene is set up) on this side.
  uint32_t netId() const { return id; }
  /// This copy is live on the server of this process.
  bool isServer() const { return onServer; }
  /// This copy is live on the client of this process.
  bool isClient() const { return onClient; }
  /// This copy belongs to this process's own player.
  bool isLocalPlayer() const { return localPlayer; }
  /// Server side: the connection that owns the object, or -1 for none (0 is a host's own client).
  int connectionToClient() const { return ownerConnection; }

  /// The object's networked components, in component order.
  std::vector<NetworkBehaviour*> Behaviours() const;

  void OnDestroy() override;
  void DumpState(nlohmann::json& out) const override;

 private:
  friend class NetworkSystem;
  uint32_t id = 0;
  bool onServer = false;
  bool onClient = false;
  bool localPlayer = false;
  bool started = false;  // the role callbacks ran
  int ownerConnection = -1;
  int prefabIndex = -1;  // -1: a scene object
};

}  // namespace engine
