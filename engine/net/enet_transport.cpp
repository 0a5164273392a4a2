/*
 * Carries byte messages between numbered peers over a single ENet host. Listen and Connect both
 * close any earlier host and go through Open, which sets the size limits and installs a check that
 * runs on incoming datagrams. Poll services the host and turns ENet's events into Event values
 * that own their bytes; it also recognises the special event that the check raises for an overlong
 * message. All of this shares `host`: null means closed, and the public calls then do nothing or
 * report zero or false.
 */
#include "engine/net/enet_transport.h"

#include <enet/enet.h>

#include <mutex>

#include "engine/core/log.h"
#include "engine/net/messages.h"

namespace engine {

namespace {

constexpr int kChannels = 2;
/// The channel of the event the size check reports; ENet never uses it.
constexpr enet_uint8 kOversizedChannel = 0xff;

// Every Listen and Connect calls this, but the library starts once per process. A failure is
// logged and not tried again, because the lambda still returns normally.
void InitialiseOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() != 0) Log::Error("ENet could not be initialised");
  });
}

/// The length of the message a send command carries or, for a fragment, the whole message's.
size_t AnnouncedLength(const ENetProtocol& command, size_t& carried) {
  switch (command.header.command & ENET_PROTOCOL_COMMAND_MASK) {
    case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
      // An unfragmented message is carried whole, so the chained assignment gives both lengths the
      // same value.
      return carried = ENET_NET_TO_HOST_16(command.sendReliable.dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
      return carried = ENET_NET_TO_HOST_16(command.sendUnreliable.dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
      return carried = ENET_NET_TO_HOST_16(command.sendUnsequenced.dataLength);
    case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
    case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
      // `carried` is this piece alone, needed to step over it, while the result is the whole
      // message. Any fragment of a 5000-byte message therefore reports 5000.
      carried = ENET_NET_TO_HOST_16(command.sendFragment.dataLength);
      return ENET_NET_TO_HOST_32(command.sendFragment.totalLength);
    default:
      carried = 0;
      return 0;
  }
}

/// Looks at each datagram before ENet does. ENet drops a message longer than its limit without a
/// word and keeps the sender; here such a message, whatever its size, becomes an Oversized event
/// for its peer, so the game applies one rule to every message too long for it.
int ENET_CALLBACK CheckMessageSizes(ENetHost* host, ENetEvent* event) {
  const enet_uint8* data = host->receivedData;
  size_t length = host->receivedDataLength;
  // Returning 0 hands the datagram on to ENet. The sent time is optional, so the shortest header
  // is just the two-byte peer id.
  if (!event || length < offsetof(ENetProtocolHeader, sentTime)) return 0;
  auto* header = reinterpret_cast<const ENetProtocolHeader*>(data);
  enet_uint16 peerId = ENET_NET_TO_HOST_16(header->peerID);
  enet_uint16 flags = peerId & ENET_PROTOCOL_HEADER_FLAG_MASK;
  // The upper bits of the peer id hold flags and a session number: 0x8003 means the sent-time flag
  // and peer 3.
  peerId &= ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  // Connection requests and compressed datagrams (never sent by this game) are ENet's to judge.
  if (peerId >= host->peerCount || (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)) return 0;
  ENetPeer* peer = &host->peers[peerId];
  // The peer number comes from the datagram itself, so it counts only if the source address and
  // port are those of the connected peer in that slot.
  if (peer->state != ENET_PEER_STATE_CONNECTED || peer->address.host != host->receivedAddress.host ||
      peer->address.port != host->receivedAddress.port)
    return 0;
  // Commands start at byte 4 when the sent time is present and at byte 2 when it is not.
  size_t position = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader)
                                                                   : offsetof(ENetProtocolHeader, sentTime);
  while (position + sizeof(ENetProtocolCommandHeader) <= length) {
    auto* command = reinterpret_cast<const ENetProtocol*>(data + position);
    size_t size = enet_protocol_command_size(command->header.command);
    // A command of size zero gives no way to move on, and one cut off by the datagram's end must
    // not be read. ENet gets the datagram in both cases.
    if (size == 0 || position + size > length) break;
    size_t carried = 0;
    size_t announced = AnnouncedLength(*command, carried);
    // A message of exactly 1200 bytes passes; 1201 is reported. Returning 1 takes the whole
    // datagram away from ENet, including any commands before this one.
    if (announced > kMaxMessageSize) {
      event->type = ENET_EVENT_TYPE_RECEIVE;
      event->peer = peer;
      event->channelID = kOversizedChannel;
      // The null packet is how Poll tells this event from an ordinary receive; the announced
      // length travels in `data`.
      event->packet = nullptr;
      event->data = static_cast<enet_uint32>(announced);
      return 1;
    }
    position += size + carried;
  }
  return 0;
}

}  // namespace

EnetTransport::~EnetTransport() { Close(); }

// `address` points to an ENetAddress, or is null for a client, whose host accepts no incoming
// connections. `failure` is the line logged if the host cannot be made.
bool EnetTransport::Open(const void* address, size_t peers, const std::string& failure) {
  host = enet_host_create(static_cast<const ENetAddress*>(address), peers, kChannels, 0, 0);
  if (!host) {
    Log::Error(failure);
    return false;
  }
  // Reassembly buffers stay small: a longer message is refused before any of it is kept.
  host->maximumPacketSize = kMaxMessageSize;
  // Room for 64 messages of full length, 76800 bytes, waiting per peer.
  host->maximumWaitingData = kMaxMessageSize * 64;
  host->intercept = CheckMessageSizes;
  return true;
}

bool EnetTransport::Listen(const std::string& bindAddress, uint16_t port, int maxPeers) {
  InitialiseOnce();
  // Open overwrites `host`, so the earlier one has to be released first. A failed Listen therefore
  // leaves the transport closed.
  Close();
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    // The colon only selects the wording: "::1" is told about IPv6, "myhost" that it is not an
    // IPv4 address.
    bool ipv6 = bindAddress.find(':') != std::string::npos;
    Log::Error("Cannot listen on '" + bindAddress + "': " + (ipv6 ? kOnlyIpv4 : "not an IPv4 address"));
    return false;
  }
  address.port = port;
  return Open(&address, static_cast<size_t>(maxPeers), "Cannot listen on UDP port " + std::to_string(port));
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
  // With a single slot, the server is always peer 0 on the client's side.
  if (!Open(nullptr, 1, "Cannot open a UDP socket")) return false;
  // This only queues the request; the handshake advances while Poll is being called.
  if (!enet_host_connect(host, &address, kChannels, 0)) {
    Log::Error("Cannot connect to " + hostName + ":" + std::to_string(port));
    Close();
    return false;
  }
  return true;
}

void EnetTransport::Close() {
  if (!host) return;
  // Peers are told before the host is destroyed, so they need not wait for a timeout to notice.
  for (size_t i = 0; i < host->peerCount; ++i)
    if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(&host->peers[i], 0);
  enet_host_flush(host);
  enet_host_destroy(host);
  host = nullptr;
}

uint16_t EnetTransport::Port() const {
  if (!host) return 0;
  ENetAddress address{};
  // The socket is asked because the system picks the number when Listen was given port 0.
  if (enet_socket_get_address(host->socket, &address) != 0) return 0;
  return address.port;
}

bool EnetTransport::Poll(Event& out) {
  if (!host) return false;
  ENetEvent event;
  // Hands out one event per call, so callers loop until false. A service error ends the loop just
  // as an empty queue does.
  while (enet_host_service(host, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        out = {EventKind::Connected, IndexOf(event.peer), 0, {}, 0};
        return true;
      case ENET_EVENT_TYPE_DISCONNECT:
        out = {EventKind::Disconnected, IndexOf(event.peer), 0, {}, event.data};
        return true;
      case ENET_EVENT_TYPE_RECEIVE:
        if (!event.packet) {
          out = {EventKind::Oversized, IndexOf(event.peer), event.channelID, {}, event.data};
          return true;
        }
        // The bytes are copied because the packet belongs to the receiver of the event and is
        // freed right after.
        out = {EventKind::Received, IndexOf(event.peer), event.channelID,
               std::vector<uint8_t>(event.packet->data, event.packet->data + event.packet->dataLength), 0};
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
  // ENet copies the bytes, so the span need only live for this call. Without the reliable flag a
  // packet may be lost, but late ones are not delivered out of order.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), channel == 0 ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes ownership only when queuing succeeds; otherwise the packet must be freed here.
  if (enet_peer_send(p, static_cast<enet_uint8>(channel), packet) != 0) enet_packet_destroy(packet);
}

void EnetTransport::Disconnect(int peer, DisconnectReason reason) {
  // Packets still queued for the peer are discarded, so call Flush first if a last message should
  // go out.
  if (ENetPeer* p = PeerAt(peer)) enet_peer_disconnect_now(p, static_cast<enet_uint32>(reason));
}

void EnetTransport::Flush() {
  if (host) enet_host_flush(host);
}

uint64_t EnetTransport::BytesSent() const { return host ? host->totalSentData : 0; }
uint64_t EnetTransport::BytesReceived() const { return host ? host->totalReceivedData : 0; }

// Accepts any slot of the host, connected or not, which is why Send checks the state itself. With
// 4 slots, 0 to 3 are valid; -1 and 4 give null.
ENetPeer* EnetTransport::PeerAt(int peer) const {
  if (!host || peer < 0 || static_cast<size_t>(peer) >= host->peerCount) return nullptr;
  return &host->peers[peer];
}

// The inverse of PeerAt: the distance from the start of the slot array. The peer must belong to
// the current host.
int EnetTransport::IndexOf(ENetPeer* peer) const { return static_cast<int>(peer - host->peers); }

}  // namespace engine
