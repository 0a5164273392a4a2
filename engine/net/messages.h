#pragma once
// The messages of the networking layer (private to the net module). Each UDP packet carries one
// message: a kind byte, then its fields. Object ids are varints; a command or remote call carries
// its 16-bit id and a varint payload length before the payload.

#include <cstddef>
#include <cstdint>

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

/// Longest message accepted; a longer one disconnects its sender.
constexpr size_t kMaxMessageSize = 1200;
/// Positions and scales beyond these are refused, so nothing absurd reaches the physics.
constexpr float kMaxCoordinate = 100000;
constexpr float kMaxScale = 1000;
/// Longest scene name a Scene message may carry.
constexpr size_t kMaxSceneName = 64;

}  // namespace engine
