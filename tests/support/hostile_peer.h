#pragma once
// A peer that speaks the game's protocol on the transport but follows no rule of the game: it
// joins a host or plays host to a joiner and sends whatever a test tells it to. Its messages are
// built here byte by byte, so the game's own writers cannot make them sound.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include <enet/enet.h>

#include "engine/net/enet_transport.h"
#include "engine/net/messages.h"
#include "engine/net/network_writer.h"

namespace test_support {

using Bytes = std::vector<uint8_t>;

/// Component indexes and call ids of the online player template, as its copies number them.
struct OnlinePlayer {
  static constexpr uint8_t kTransform = 0;
  static constexpr uint8_t kController = 1;
  static constexpr uint16_t kCmdMove = 2039;
  static constexpr uint16_t kCmdReportDeath = 19075;
  static constexpr uint16_t kRpcExecuteRespawn = 55748;
};

inline Bytes CallMessage(engine::MessageKind kind, uint32_t netId, uint8_t component, uint16_t id, const Bytes& payload) {
  engine::NetworkWriter w;
  w.WriteByte(static_cast<uint8_t>(kind));
  w.WriteVarUInt(netId);
  w.WriteByte(component);
  w.WriteUInt16(id);
  w.WriteVarUInt(payload.size());
  w.WriteBytes(payload);
  return w.Bytes();
}
inline Bytes Command(uint32_t netId, uint8_t component, uint16_t id, const Bytes& payload = {}) {
  return CallMessage(engine::MessageKind::Command, netId, component, id, payload);
}
inline Bytes Rpc(uint32_t netId, uint8_t component, uint16_t id) {
  return CallMessage(engine::MessageKind::ClientRpc, netId, component, id, {});
}
inline Bytes Ready() { return {static_cast<uint8_t>(engine::MessageKind::Ready)}; }
inline Bytes Scene(const std::string& name) {
  engine::NetworkWriter w;
  w.WriteByte(static_cast<uint8_t>(engine::MessageKind::Scene));
  w.WriteString(name);
  return w.Bytes();
}
/// A Spawn of the online player template at `position`, with its full initial state.
inline Bytes SpawnPlayer(uint32_t netId, bool owned, engine::Vector3 position = {-5, -1, 0}) {
  engine::NetworkWriter w;
  w.WriteByte(static_cast<uint8_t>(engine::MessageKind::Spawn));
  w.WriteVarUInt(netId);
  w.WriteVarUInt(0);
  w.WriteBool(owned);
  w.WriteVector3(position);
  w.WriteQuaternion(engine::Quaternion{});
  w.WriteVector3({1, 1, 1});
  // The network transform's state: position, rotation, scale, velocity, walk.
  w.WriteVector3(position);
  w.WriteQuaternion(engine::Quaternion{});
  w.WriteVector3({1, 1, 1});
  w.WriteVector2({0, 0});
  w.WriteBool(false);
  // The controller's: no partner.
  w.WriteVarUInt(0);
  return w.Bytes();
}
inline Bytes FloatBits(uint32_t bits, bool jump = false) {
  engine::NetworkWriter w;
  w.WriteUInt32(bits);
  w.WriteBool(jump);
  return w.Bytes();
}

/// Straight on ENet, without the game's transport and its limits, so it can send what the game
/// itself never would (a message of any length, floods).
class HostilePeer {
 public:
  HostilePeer() { enet_initialize(); }
  ~HostilePeer() { Close(); }
  HostilePeer(const HostilePeer&) = delete;
  HostilePeer& operator=(const HostilePeer&) = delete;

  bool Join(uint16_t port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    host = enet_host_create(nullptr, 1, 2, 0, 0);
    return host && (peer = enet_host_connect(host, &address, 2, 0)) != nullptr;
  }
  /// Listens on a free port of 127.0.0.1 for one joiner.
  bool Host() {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = 0;
    host = enet_host_create(&address, 1, 2, 0, 0);
    return host != nullptr;
  }
  uint16_t Port() const {
    ENetAddress address{};
    return host && enet_socket_get_address(host->socket, &address) == 0 ? address.port : 0;
  }

  /// Takes in whatever arrived; call it between frames.
  void Poll() {
    ENetEvent e;
    while (host && enet_host_service(host, &e, 0) > 0) {
      switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
          peer = e.peer;
          connected = true;
          break;
        case ENET_EVENT_TYPE_DISCONNECT:
          disconnected = true;
          reason = static_cast<engine::DisconnectReason>(e.data);
          break;
        case ENET_EVENT_TYPE_RECEIVE:
          Note(e.packet->data, e.packet->dataLength);
          enet_packet_destroy(e.packet);
          break;
        default:
          break;
      }
    }
  }
  void Send(const Bytes& message, int channel = 0) {
    Queue(message, channel);
    enet_host_flush(host);
  }
  /// The same message `times` times, flushed once.
  void Flood(const Bytes& message, int times) {
    for (int i = 0; i < times; ++i) Queue(message, 0);
    enet_host_flush(host);
  }
  /// Whether everything sent so far reached the other side.
  bool Delivered() const {
    return !peer || (enet_list_empty(&peer->outgoingCommands) && enet_list_empty(&peer->sentReliableCommands));
  }
  /// Leaves, telling the other side.
  void Close() {
    if (!host) return;
    if (peer) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host);
    enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
  }

  bool connected = false;
  bool disconnected = false;
  engine::DisconnectReason reason = engine::DisconnectReason::None;
  bool sawScene = false;
  bool sawReady = false;
  int remoteCalls = 0;
  /// The id of the player the host spawned for this peer, once its Spawn arrived.
  std::optional<uint32_t> ownId;

 private:
  void Queue(const Bytes& message, int channel) {
    if (!peer) return;
    ENetPacket* packet =
        enet_packet_create(message.data(), message.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
  }
  void Note(const uint8_t* data, size_t size) {
    using engine::MessageKind;
    if (size == 0) return;
    if (data[0] == static_cast<uint8_t>(MessageKind::Scene)) sawScene = true;
    if (data[0] == static_cast<uint8_t>(MessageKind::Ready)) sawReady = true;
    if (data[0] == static_cast<uint8_t>(MessageKind::ClientRpc)) ++remoteCalls;
    // A one-byte id, the player template, owned: this peer's own player.
    if (data[0] == static_cast<uint8_t>(MessageKind::Spawn) && size > 3 && data[1] < 0x80 && data[2] == 0 &&
        data[3] == 1 && !ownId)
      ownId = data[1];
  }

  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
};

}  // namespace test_support
