#pragma once
// UDP transport through ENet (private to the net module): one host socket, peers by number,
// a reliable channel 0 and an unreliable sequenced channel 1.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace engine {

class EnetTransport {
 public:
  enum class EventKind { Connected, Received, Disconnected };
  struct Event {
    EventKind kind;
    int peer;
    int channel = 0;
    std::vector<uint8_t> data;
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
  /// Drops the peer at once; no Disconnected event follows for it.
  void Disconnect(int peer);
  /// Pushes queued packets onto the wire.
  void Flush();

  /// UDP payload bytes sent and received since Listen or Connect (ENet's headers included).
  uint64_t BytesSent() const;
  uint64_t BytesReceived() const;

 private:
  _ENetPeer* PeerAt(int peer) const;
  int IndexOf(_ENetPeer* peer) const;
  _ENetHost* host = nullptr;
};

}  // namespace engine
