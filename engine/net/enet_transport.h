#pragma once
// UDP transport through ENet (private to the net module): one host socket, peers by number,
// a reliable channel 0 and an unreliable sequenced channel 1. A server and a client use the
// same transport; only how it opens differs.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace engine {

/// Why a side closed a connection; carried by the disconnect itself, so the other side can say.
enum class DisconnectReason : uint32_t { None = 0, HostFull = 1, Refused = 2 };

/// ENet runs over IPv4 only: what an IPv6 address is told.
constexpr const char* kOnlyIpv4 = "IPv6 addresses are not supported, only IPv4 addresses and host names";

class EnetTransport {
 public:
  enum class EventKind {
    Connected,
    Received,
    Disconnected,
    /// The peer announced a message longer than any message (`size` bytes); nothing of it is kept.
    Oversized,
  };
  struct Event {
    EventKind kind;
    int peer;
    int channel = 0;
    std::vector<uint8_t> data;
    /// Disconnected: the reason the other side gave. Oversized: the length it announced.
    uint32_t detail = 0;
  };

  ~EnetTransport();

  /// Listens at `port` (0: a free port) on the interface of `bindAddress`, or on every interface
  /// when it is empty. False, with an error line, on failure.
  bool Listen(const std::string& bindAddress, uint16_t port, int maxPeers);
  /// Starts connecting to host:port; the Connected event follows once the handshake is done.
  bool Connect(const std::string& host, uint16_t port);
  void Close();
  bool IsOpen() const { return host != nullptr; }
  /// The bound port (after Listen).
  uint16_t Port() const;

  /// Next pending event without waiting; false when there is none.
  bool Poll(Event& out);
  void Send(int peer, int channel, std::span<const uint8_t> bytes);
  /// Drops the peer at once, telling it `reason`; no Disconnected event follows for it.
  void Disconnect(int peer, DisconnectReason reason = DisconnectReason::None);
  /// Pushes queued packets onto the wire.
  void Flush();

  /// UDP payload bytes sent and received since Listen or Connect (ENet's headers included).
  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;

 private:
  bool Open(const void* address, size_t peers, const std::string& failure);
  _ENetPeer* PeerAt(int peer) const;
  int IndexOf(_ENetPeer* peer) const;
  _ENetHost* host = nullptr;
};

}  // namespace engine
