#pragma once
// Base of the networked components: roles, commands, remote calls and synchronised variables.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/net/remote_calls.h"

namespace engine {

class GameObject;
class NetworkIdentity;

/// A component of a networked object (one with a NetworkIdentity). Synchronised variables are
/// written by the server only: a change sets its dirty bit, and at the end of the frame the
/// server sends OnSerialize(writer, false) of every dirty component to every client, whose copy
/// reads it with OnDeserialize. A new client gets OnSerialize(writer, true), the full state.
class NetworkBehaviour : public Behaviour {
 public:
  bool isServer() const;
  bool isClient() const;
  bool isLocalPlayer() const;
  uint32_t netId() const;
  NetworkIdentity* netIdentity() const;

  /// Writes the synchronised state; the default writes nothing (no state) or a zero mask.
  virtual void OnSerialize(NetworkWriter& writer, bool initialState);
  /// Reads what OnSerialize wrote; throws NetworkFormatError for bytes it cannot accept.
  virtual void OnDeserialize(NetworkReader& reader, bool initialState);
  /// When the object starts on the server (spawned there, or its scene set up).
  virtual void OnStartServer() {}
  /// When the object starts on this process's client.
  virtual void OnStartClient() {}
  /// When the object starts as this process's own player, after OnStartClient.
  virtual void OnStartLocalPlayer() {}
  /// Channel the synchronised state travels on: 0 reliable (default), 1 unreliable.
  virtual int SyncChannel() const { return 0; }

  uint64_t syncVarDirtyBits() const { return dirtyBits; }
  void SetSyncVarDirtyBit(uint64_t mask) { dirtyBits |= mask; }
  void ClearSyncVarDirtyBits() { dirtyBits = 0; }

 protected:
  /// Sends command `id` with its payload (CallPayload). On a copy that is live on the server
  /// (a host) it runs at once, without a message. A copy that is not the local player's own
  /// sends nothing and logs a warning.
  void SendCommand(uint16_t id, const std::vector<uint8_t>& payload);
  /// Sends remote call `id` to every client with a copy of the object, this process's own client
  /// included (it runs at once there). Only the server sends: elsewhere a warning, nothing sent.
  void SendRpc(uint16_t id, const std::vector<uint8_t>& payload);

 private:
  uint64_t dirtyBits = 0;
};

/// A synchronised reference to a networked object: it travels as the object id (0 for none) and
/// resolves to this process's copy of that object, or to none when there is no such copy here.
class NetworkObjectRef {
 public:
  GameObject* Get() const;
  uint32_t Id() const { return id; }
  /// Stores the object's id (0 for none or an object without an id); true when it changed.
  bool Set(GameObject* object);
  void Write(NetworkWriter& w) const { w.WriteVarUInt(id); }
  void Read(NetworkReader& r) { id = r.ReadVarUInt32(); }

 private:
  uint32_t id = 0;
};

}  // namespace engine
