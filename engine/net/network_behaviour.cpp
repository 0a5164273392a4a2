/*
 * Connects a networked component to the NetworkIdentity on its object and to the current
 * NetworkSystem. Role and id queries look the identity up on each call and answer false or 0
 * without one. Commands and remote calls are passed to the system, or dropped when there is none.
 */
#include "engine/net/network_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_system.h"

namespace engine {

NetworkIdentity* NetworkBehaviour::netIdentity() const { return GetComponent<NetworkIdentity>(); }

bool NetworkBehaviour::isServer() const {
  NetworkIdentity* identity = netIdentity();
  return identity && identity->isServer();
}

bool NetworkBehaviour::isClient() const {
  NetworkIdentity* identity = netIdentity();
  return identity && identity->isClient();
}

bool NetworkBehaviour::isLocalPlayer() const {
  NetworkIdentity* identity = netIdentity();
  return identity && identity->isLocalPlayer();
}

uint32_t NetworkBehaviour::netId() const {
  NetworkIdentity* identity = netIdentity();
  return identity ? identity->netId() : 0;
}

void NetworkBehaviour::OnSerialize(NetworkWriter& writer, bool initialState) {
  // A component without state writes nothing initially and a zero for changes. OnDeserialize
  // expects exactly that, so an override of one needs a matching override of the other.
  if (!initialState) writer.WriteVarUInt(0);
}

void NetworkBehaviour::OnDeserialize(NetworkReader& reader, bool initialState) {
  if (!initialState && reader.ReadVarUInt() != 0) throw NetworkFormatError("changes for a component without state");
}

void NetworkBehaviour::SendCommand(uint16_t id, const std::vector<uint8_t>& payload) {
  if (NetworkSystem* net = NetworkSystem::Current()) net->SendCommand(*this, id, payload);
}

void NetworkBehaviour::SendRpc(uint16_t id, const std::vector<uint8_t>& payload) {
  if (NetworkSystem* net = NetworkSystem::Current()) net->SendRpc(*this, id, payload);
}

GameObject* NetworkObjectRef::Get() const {
  NetworkSystem* net = NetworkSystem::Current();
  // Resolved by id on each call, so no pointer is kept; id 0 means no object.
  NetworkIdentity* identity = id != 0 && net ? net->Find(id) : nullptr;
  return identity ? identity->gameObject() : nullptr;
}

bool NetworkObjectRef::Set(GameObject* object) {
  NetworkIdentity* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  // An object without an identity is stored as 0, just like null.
  uint32_t next = identity ? identity->netId() : 0;
  // The result tells whether the reference changed.
  if (next == id) return false;
  id = next;
  return true;
}

}  // namespace engine
