#pragma once
// The networking layer's place in the frame: the server and client roles of this process, the
// networked objects by id, and the receive and send steps.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/ref.h"
#include "engine/net/enet_transport.h"
#include "engine/net/peer_log.h"

namespace engine {

class Engine;
class NetworkBehaviour;
class NetworkIdentity;
class NetworkReader;
class NetworkWriter;
struct RemoteCall;
enum class MessageKind : uint8_t;
enum class RemoteCallKind;

/// What the manager configures before a game starts.
struct NetworkConfig {
  /// Scene both sides play in; the server loads it when it starts and tells each client to.
  std::string onlineScene;
  /// Scene a client goes back to when its connection ends.
  std::string offlineScene;
  /// Templates the server may spawn, by index; index 0 is the player.
  std::vector<std::string> spawnables;
  int maxConnections = 8;
  /// Interface the server listens on; empty for every interface.
  std::string bindAddress;
  /// Seconds a connection may take to say it is ready before the server drops it.
  double readyTimeout = 5;
  /// Spawned objects a client keeps at once; a server that sends more is left.
  int maxSpawnedObjects = 64;
};

/// Roles: a server (listens, runs commands, owns the truth), a client (connects, runs remote
/// calls, shows copies) or a host (both in one process, its own player a single copy that is
/// the server's and the local one). BeginFrame receives: every message of the frame is handled
/// there, on the main thread; a message that breaks the format (truncated, oversized whatever its
/// size, malformed varint, non-finite or out-of-range value, unknown kind or call id) disconnects
/// its sender. A server refuses a connection beyond maxConnections ("the host is full") and drops
/// one that is not ready within readyTimeout; a client leaves a server that spawns more than
/// maxSpawnedObjects or a second player of its own. Spawns that arrive while this side is out
/// of the online scene are not made. The lines a peer causes are held to a few a second. Objects
/// spawned by one message start before the next message is handled. EndFrame sends the
/// synchronised variables that changed and flushes the sockets.
/// The newest system is the one networked components use (MakeCurrent switches, for tests that
/// run several worlds in one process).
class NetworkSystem : public EngineSystem {
 public:
  explicit NetworkSystem(Engine& engine);
  ~NetworkSystem() override;
  NetworkSystem(const NetworkSystem&) = delete;
  NetworkSystem& operator=(const NetworkSystem&) = delete;

  static NetworkSystem* Current();
  void MakeCurrent();

  void Configure(NetworkConfig config);
  const NetworkConfig& Config() const { return config; }

  /// Starts listening on `port` (0: a free one) and loads the online scene.
  bool StartServer(uint16_t port);
  /// StartServer plus this process's own client, whose player spawns once the scene is loaded.
  bool StartHost(uint16_t port);
  /// Connects to a server; the online scene loads when the server says so.
  bool StartClient(const std::string& host, uint16_t port);
  /// Ends every role and forgets every networked object (the scene stays as it is).
  void Stop();

  bool ServerActive() const { return serverActive; }
  bool ClientActive() const { return clientActive; }
  bool IsHost() const { return serverActive && clientActive; }
  /// A client whose connection to the server is up (always, for a host).
  bool ClientConnected() const { return clientActive && (serverActive || clientConnected); }
  uint16_t ServerPort() const { return serverTransport.Port(); }
  /// Remote clients connected to this server.
  int ConnectionCount() const { return static_cast<int>(connections.size()); }

  /// This process's copy of object `netId`, or nullptr.
  NetworkIdentity* Find(uint32_t netId) const;
  std::vector<NetworkIdentity*> Objects() const;

  void BeginFrame() override;
  void EndFrame() override;

  /// UDP bytes of this process's server and client sockets (ENet's framing included).
  uint64_t ServerBytesSent() const { return serverTransport.BytesSent(); }
  uint64_t ServerBytesReceived() const { return serverTransport.BytesReceived(); }
  uint64_t ClientBytesSent() const { return clientTransport.BytesSent(); }
  uint64_t ClientBytesReceived() const { return clientTransport.BytesReceived(); }

  // Used by NetworkBehaviour and NetworkIdentity.
  void SendCommand(NetworkBehaviour& from, uint16_t id, const std::vector<uint8_t>& payload);
  void SendRpc(NetworkBehaviour& from, uint16_t id, const std::vector<uint8_t>& payload);
  void Forget(NetworkIdentity& identity);

  /// Handles one message as the server would from connection `connection` (1 and up), or as a
  /// client from its server; false when it broke the format (the sender is then disconnected).
  /// The receive step calls these; tests and the fuzzer call them directly.
  bool HandleServerMessage(int connection, std::span<const uint8_t> data);
  bool HandleClientMessage(std::span<const uint8_t> data);

 private:
  struct Connection {
    int peer = -1;  // -1: a host's own client
    bool ready = false;
    bool sceneSent = false;
    double connectedAt = 0;  // game time
    PeerLog log;
  };

  // Server half (network_server.cpp).
  void ServerReceive();
  void ServerSetUpScene();
  void OnServerReady(int connection);
  void AddPlayer(int connection);
  void SendSpawn(int connection, NetworkIdentity& identity);
  void DropConnection(int connection, const std::string& why);
  void SendToReady(std::span<const uint8_t> bytes, int channel);
  void SendTo(int connection, std::span<const uint8_t> bytes, int channel);
  void ServerSendChanges();
  void RunCommand(int connection, NetworkReader& reader);
  void SendScene(int connection);
  void DropUnready();

  // Client half (network_client.cpp).
  void ClientReceive();
  void ClientSetUpScene();
  bool OnSpawn(NetworkReader& reader);
  /// Why a Spawn breaks this client's limits, or empty.
  std::string SpawnRefusal(bool owned) const;
  void OnSyncVars(NetworkReader& reader);
  void OnRpc(NetworkReader& reader);
  void StopClient(const std::string& why);

  // Both.
  /// Stops every role; false (with an error line) when the configuration cannot start one.
  bool ReadyToStart();
  /// A command or remote call as received, resolved to this side's copy.
  struct IncomingCall {
    NetworkIdentity* identity;
    NetworkBehaviour* target;
    const RemoteCall* call;
    uint16_t id;
    std::span<const uint8_t> payload;
  };
  /// Reads a call of `kind`; one of another kind or an unknown id breaks the format, and one for
  /// an object not here is dropped with a warning through `log`.
  std::optional<IncomingCall> ReadIncomingCall(NetworkReader& reader, RemoteCallKind kind, PeerLog& log);
  /// Reads one message with `handle`; one that breaks the format or exceeds the size limit ends
  /// with `refuse`, given the reason. False when refused.
  bool ReadMessage(std::span<const uint8_t> data, const std::function<void(NetworkReader&, MessageKind)>& handle,
                   const std::function<void(const std::string&)>& refuse);
  bool InOnlineScene() const;
  double Now() const;
  void SetUpSceneObjects(bool asServer);
  /// Runs call `id` on `target`; the game's own failure is logged (through `log`, for a peer's call).
  void Invoke(NetworkBehaviour& target, uint16_t id, std::span<const uint8_t> payload, PeerLog* log = nullptr);
  NetworkBehaviour& BehaviourAt(NetworkIdentity& identity, uint8_t index);
  static void StartRoles(NetworkIdentity& identity, bool asServer, bool asClient);
  bool SceneLoadedSince(long requestFrame) const;

  Engine& engine;
  NetworkConfig config;
  std::map<uint32_t, Ref<NetworkIdentity>> objects;

  bool serverActive = false;
  EnetTransport serverTransport;
  std::map<int, Connection> connections;  // by connection number; 0 is a host's own client
  long serverSceneRequested = -1;         // frame of the load request; -1 once set up
  PeerLog refusedLog{"Refused connections"};
  uint32_t nextNetId = 1;
  int playersSpawned = 0;

  bool clientActive = false;
  bool clientConnected = false;
  EnetTransport clientTransport;
  long clientSceneRequested = -1;
  bool clientReady = false;
  PeerLog clientLog{"The server"};

  NetworkSystem* previous = nullptr;
};

/// Whether this process runs a server, as game code asks it.
class NetworkServer {
 public:
  static bool active();
};
/// Whether this process runs a client (a host does too).
class NetworkClient {
 public:
  static bool active();
};

/// Splits "HOST" or "HOST:PORT" (PORT 1..65535); false for anything else, with `problem` (when
/// given) saying why: kOnlyIpv4 for an IPv6 literal ("::1", "[::1]:7777").
bool ParseNetworkAddress(const std::string& text, std::string& host, uint16_t& port, std::string* problem = nullptr);

}  // namespace engine
