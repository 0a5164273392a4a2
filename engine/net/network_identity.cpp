/*
 * Ties an object's identity to the network system: lists its components, takes it out of the
 * system's table on destruction and reports its roles.
 */
#include "engine/net/network_identity.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/net/network_behaviour.h"
#include "engine/net/network_system.h"

namespace engine {

std::vector<NetworkBehaviour*> NetworkIdentity::Behaviours() const { return gameObject()->GetComponents<NetworkBehaviour>(); }

void NetworkIdentity::OnDestroy() {
  // There may be no current system, and Forget ignores an identity that is not in its table.
  if (NetworkSystem* net = NetworkSystem::Current()) net->Forget(*this);
}

void NetworkIdentity::DumpState(nlohmann::json& out) const {
  out["netId"] = id;
  out["isServer"] = onServer;
  out["isClient"] = onClient;
  out["isLocalPlayer"] = localPlayer;
}

}  // namespace engine
