/*
 * Wraps one ENet host, which either listens for many peers or connects to a single server. Listen
 * and Connect both close an earlier host first, so an object has at most one. ENet does its work
 * inside Poll, which must be called regularly for handshakes, resends and arrivals to progress.
 * Peers are known to callers by their slot in the host's peer array.
 */
#include "engine/net/enet_transport.h"

#include <enet/enet.h>

#include <mutex>

#include "engine/core/log.h"
#include "engine/net/messages.h"

namespace engine {

namespace {

constexpr int kChannels = 2;

// Runs once per process, however many transports exist. A failure is logged and not retried.
void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) Log::Error("ENet could not be initialised");
  });
}

}  // namespace

EnetTransport::~EnetTransport() { Close(); }

bool EnetTransport::Listen(const std::string& bindAddress, uint16_t port, int maxPeers) {
  InitialiseOnce();
  Close();
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    Log::Error("Cannot listen on '" + bindAddress + "': not an IP address");
    return false;
  }
  address.port = port;
  // The two zeros leave incoming and outgoing bandwidth unlimited.
  host = enet_host_create(&address, static_cast<size_t>(maxPeers), kChannels, 0, 0);
  if (!host) {
    Log::Error("Cannot listen on UDP port " + std::to_string(port));
    return false;
  }
  // Larger packets than any message are refused by ENet itself, before they are reassembled.
  host->maximumPacketSize = kMaxMessageSize * 2;
  // Caps the data waiting to be delivered per peer: 64 messages of 1200 bytes, 76800 bytes in all.
  host->maximumWaitingData = kMaxMessageSize * 64;
  return true;
}

bool EnetTransport::Connect(const std::string& hostName, uint16_t port) {
  InitialiseOnce();
  Close();
  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) {
    Log::Error("Cannot resolve the address '" + hostName + "'");
    return false;
  }
  address.port = port;
  // No address makes this a client host, with room for the one server peer.
  host = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (!host) {
    Log::Error("Cannot open a UDP socket");
    return false;
  }
  host->maximumPacketSize = kMaxMessageSize * 2;
  host->maximumWaitingData = kMaxMessageSize * 64;
  if (!enet_host_connect(host, &address, kChannels, 0)) {
    Log::Error("Cannot connect to " + hostName + ":" + std::to_string(port));
    // Without this the unused host would stay and IsOpen would report true.
    Close();
    return false;
  }
  return true;
}

void EnetTransport::Close() {
  if (!host) return;
  // Tells the remaining peers at once, without waiting for an answer, so they need not run into a
  // timeout. This has to come before the host is destroyed, as the peers live inside it.
  for (size_t i = 0; i < host->peerCount; ++i)
    if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(&host->peers[i], 0);
  enet_host_flush(host);
  enet_host_destroy(host);
  host = nullptr;
}

uint16_t EnetTransport::Port() const {
  if (!host) return 0;
  ENetAddress address{};
  // Asks the socket itself, because with port 0 the system picks the number.
  if (enet_socket_get_address(host->socket, &address) != 0) return 0;
  return address.port;
}

bool EnetTransport::Poll(Event& out) {
  if (!host) return false;
  ENetEvent event;
  // Hands out one event per call, so callers repeat until false. An ENet error, a negative result,
  // ends the loop like an empty queue.
  while (enet_host_service(host, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        out = {EventKind::Connected, IndexOf(event.peer), 0, {}};
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
        out = {EventKind::Disconnected, IndexOf(event.peer), 0, {}};
        return true;
      case ENET_EVENT_TYPE_RECEIVE:
        // The bytes are copied because the packet is destroyed before returning.
        out = {EventKind::Received, IndexOf(event.peer), event.channelID,
               std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength)};
        enet_packet_destroy(event.packet);
        return true;
      default:
        break;
    }
  }
  return false;
}

void EnetTransport::Send(int peer, int channel, std::span<const uint8_t> bytes) {
  ENetPeer* p = PeerAt(peer);
  if (!p || p->state != ENET_PEER_STATE_CONNECTED) return;
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet owns the packet once it is queued; on failure it is still ours to destroy.
  if (enet_peer_send(p, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
}

void EnetTransport::Disconnect(int peer) {
  if (ENetPeer* p = PeerAt(peer)) enet_peer_disconnect_now(p, 0);
}

void EnetTransport::Flush() {
  if (host) enet_host_flush(host);
}

uint64_t EnetTransport::BytesSent() const { return host ? host->totalSentData : 0; }
uint64_t EnetTransport::BytesReceived() const { return host ? host->totalReceivedData : 0; }

ENetPeer* EnetTransport::PeerAt(int peer) const {
  // peerCount is the number of slots, not of connections, so a returned peer may be unconnected.
  // Send therefore checks the state as well.
  if (!host || peer < 0 || static_cast<size_t>(peer) >= host->peerCount) return nullptr;
  return &host->peers[peer];
}

int EnetTransport::IndexOf(ENetPeer* peer) const { return static_cast<int>(peer - host->peers); }

}  // namespace engine
