#pragma once
// The messages of the networking layer (private to the net module). Each UDP packet carries one
// message: a kind byte, then its fields. Object ids are varints; a command or remote call carries
// its 16-bit id and a varint payload length before the payload.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/field_codec.h"

namespace engine {

enum class MessageKind : uint8_t {
  // Server to client.
  Scene = 1,      // text: the scene to load
  Spawn = 2,      // id, varint template index, bool owned, position, rotation, scale, full state
  Unspawn = 3,    // id
  SyncVars = 4,   // id, component index byte, that component's changes
  ClientRpc = 5,  // id, component index byte, call id (u16), varint length, payload
  // Client to server.
  Ready = 16,    // the scene is loaded: spawn the objects and my player
  Command = 17,  // id, component index byte, call id (u16), varint length, payload
};

/// Longest message accepted; a longer one disconnects its sender, whatever its length.
constexpr size_t kMaxMessageSize = 1200;
/// The reason given for a message longer than kMaxMessageSize.
std::string OversizedMessage(size_t size);
/// Positions, velocities and scales beyond these are refused, so nothing absurd reaches the
/// physics; the bound is the one scene files keep to.
constexpr float kMaxCoordinate = static_cast<float>(kMaxSceneNumber);
constexpr float kMaxScale = 1000;
/// Longest scene name a Scene message may carry.
constexpr size_t kMaxSceneName = 64;

class NetworkReader;
class NetworkWriter;
class NetworkIdentity;
class NetworkBehaviour;

/// A command or remote call as it travels: object id, behaviour index, call id, payload.
struct CallMessage {
  uint32_t netId;
  uint8_t index;
  uint16_t id;
  std::span<const uint8_t> payload;
};
/// Reads the rest of a command or remote call; a payload past the message's end is a format error.
CallMessage ReadCall(NetworkReader& reader);
NetworkWriter WriteCall(MessageKind kind, NetworkIdentity& identity, NetworkBehaviour& from, uint16_t id,
                        const std::vector<uint8_t>& payload);

}  // namespace engine
