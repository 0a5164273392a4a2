/*
 * Runs what the server and client roles share: starting and stopping, the table of networked
 * objects by id, and the frame steps. BeginFrame hands over to the active role's receive step,
 * whose messages pass through ReadMessage; calls in them are resolved by ReadIncomingCall and run
 * by Invoke. In the other direction SendCommand and SendRpc pack calls with WriteCall, and
 * EndFrame flushes the sockets. On a host, calls to its own copies go straight to Invoke.
 * Configure must come before a start, and each start first stops whatever was running.
 */
#include "engine/net/network_system.h"

#include <algorithm>
#include <charconv>
#include <typeindex>

#include "engine/core/engine.h"
#include "engine/core/error_boundary.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/messages.h"
#include "engine/net/network_behaviour.h"
#include "engine/net/network_identity.h"

namespace engine {

namespace {
// Not owned. Null until the first system is constructed, which NetworkServer and NetworkClient
// allow for.
NetworkSystem* current = nullptr;
}  // namespace

NetworkSystem::NetworkSystem(Engine& e) : engine(e), previous(current) {
  current = this;
  engine.AddSystem(this);
}

// The earlier system comes back only if this one is still current, so a choice made with
// MakeCurrent is kept.
NetworkSystem::~NetworkSystem() {
  Stop();
  engine.RemoveSystem(this);
  if (current == this) current = previous;
}

NetworkSystem* NetworkSystem::Current() { return current; }
void NetworkSystem::MakeCurrent() { current = this; }

// Replaces the whole configuration at once. A running server reads the new maxConnections at the
// next connection, but its socket keeps the slot count it was opened with.
void NetworkSystem::Configure(NetworkConfig c) { config = std::move(c); }

// Stop comes before the check, so even a start that is refused ends the running game.
bool NetworkSystem::ReadyToStart() {
  Stop();
  if (!config.onlineScene.empty() && !config.spawnables.empty()) return true;
  Log::Error("The network manager has no online scene or player template");
  return false;
}

// Listening comes first: if it fails, no role is active and the scene is not changed.
bool NetworkSystem::StartServer(uint16_t port) {
  if (!ReadyToStart()) return false;
  // One slot more than the game takes, so a joiner beyond them hears that the host is full.
  if (!serverTransport.Listen(config.bindAddress, port, config.maxConnections + 1)) return false;
  serverActive = true;
  nextNetId = 1;
  playersSpawned = 0;
  // Asks the transport for the port, since the argument may be 0 for a free one.
  Log::Info("Server started on port " + std::to_string(serverTransport.Port()));
  // From here until ServerSetUpScene resets it, new connections are accepted but not yet told the
  // scene.
  serverSceneRequested = engine.FrameCount();
  engine.LoadScene(config.onlineScene);
  return true;
}

bool NetworkSystem::StartHost(uint16_t port) {
  if (!StartServer(port)) return false;
  clientActive = true;
  // Added after StartServer, whose Stop clears the map. The default peer of -1 marks the host's
  // own client, which becomes ready when ServerSetUpScene runs.
  connections[0] = Connection{};
  return true;
}

// True means the attempt has begun. clientConnected is still false, and until it is set
// SendCommand sends nothing.
bool NetworkSystem::StartClient(const std::string& host, uint16_t port) {
  if (!ReadyToStart()) return false;
  if (!clientTransport.Connect(host, port)) return false;
  clientActive = true;
  Log::Info("Connecting to " + host + ":" + std::to_string(port));
  return true;
}

// Objects stay in the scene and only lose their role flags, so afterwards they can send neither
// commands nor RPCs.
void NetworkSystem::Stop() {
  serverTransport.Close();
  clientTransport.Close();
  serverActive = clientActive = clientConnected = clientReady = false;
  connections.clear();
  serverSceneRequested = clientSceneRequested = -1;
  for (auto& [id, ref] : objects)
    if (NetworkIdentity* identity = ref.Get()) identity->onServer = identity->onClient = identity->localPlayer = false;
  objects.clear();
}

// Null covers two cases: an id never entered, and an entry whose object has since been destroyed.
NetworkIdentity* NetworkSystem::Find(uint32_t netId) const {
  auto it = objects.find(netId);
  return it == objects.end() ? nullptr : it->second.Get();
}

// A separate list in ascending id order without destroyed objects, so callers may change the table
// while walking it.
std::vector<NetworkIdentity*> NetworkSystem::Objects() const {
  std::vector<NetworkIdentity*> out;
  for (auto& [id, ref] : objects)
    if (NetworkIdentity* identity = ref.Get()) out.push_back(identity);
  return out;
}

void NetworkSystem::BeginFrame() {
  if (serverActive) ServerReceive();
  // A host skips this: its own client has no socket, and its calls run in place.
  if (clientActive && !serverActive) ClientReceive();
}

void NetworkSystem::EndFrame() {
  // Changes are queued before the flush, so they leave in the same frame.
  if (serverActive) ServerSendChanges();
  serverTransport.Flush();
  clientTransport.Flush();
}

// Only NetworkFormatError leads to refuse; any other exception passes to the caller.
bool NetworkSystem::ReadMessage(std::span<const uint8_t> data,
                                const std::function<void(NetworkReader&, MessageKind)>& handle,
                                const std::function<void(const std::string&)>& refuse) {
  // A copy spawned by an earlier message starts before this one reaches it.
  engine.StartPending();
  try {
    if (data.size() > kMaxMessageSize) throw NetworkFormatError(OversizedMessage(data.size()));
    NetworkReader reader(data);
    // An empty message fails in ReadByte and is refused. The cast accepts any byte, so the handler
    // has to reject unknown kinds itself.
    handle(reader, static_cast<MessageKind>(reader.ReadByte()));
    return true;
  } catch (const NetworkFormatError& e) {
    refuse(e.what());
    return false;
  }
}

std::string OversizedMessage(size_t size) { return "message of " + std::to_string(size) + " bytes"; }

bool NetworkSystem::InOnlineScene() const { return engine.ActiveSceneName() == config.onlineScene; }

double NetworkSystem::Now() const { return engine.GameTime(); }

// The frame test matters when the online scene is already active at the request, as its name alone
// would match the old copy. Requested in frame 100, 100 > 100 is false, and frame 101 is the first
// that can pass.
bool NetworkSystem::SceneLoadedSince(long requestFrame) const {
  // A load asked for in frame N happens at the start of frame N + 1.
  return requestFrame >= 0 && engine.FrameCount() > requestFrame && engine.ActiveSceneName() == config.onlineScene;
}

// Numbering and starting are separate passes, so a start hook can already find every other scene
// object by id.
void NetworkSystem::SetUpSceneObjects(bool asServer) {
  // Scene objects are numbered in scene order, which every side shares.
  uint32_t sceneId = 1;
  std::vector<NetworkIdentity*> found;
  for (GameObject* o : engine.Objects()) {
    NetworkIdentity* identity = o->GetComponent<NetworkIdentity>();
    // Passes over spawned objects and those already numbered; id 0 means none given yet.
    if (!identity || identity->prefabIndex >= 0 || identity->id != 0) continue;
    identity->id = sceneId++;
    objects[identity->id] = identity;
    found.push_back(identity);
  }
  // With three scene objects numbered 1 to 3, the first spawned one gets 4. A client hands out no
  // ids and leaves the counter alone.
  if (asServer) nextNetId = sceneId;
  for (NetworkIdentity* identity : found) StartRoles(*identity, asServer, clientActive);
}

// The role flags are set before the first hook runs. Hooks go behaviour by behaviour, so one's
// client hook runs before the next one's server hook. The caller must have set localPlayer.
void NetworkSystem::StartRoles(NetworkIdentity& identity, bool asServer, bool asClient) {
  identity.onServer = asServer;
  identity.onClient = asClient;
  identity.started = true;
  for (NetworkBehaviour* b : identity.Behaviours()) {
    if (asServer) RunGuarded(b, "OnStartServer", [b] { b->OnStartServer(); });
    if (asClient) RunGuarded(b, "OnStartClient", [b] { b->OnStartClient(); });
    if (asClient && identity.localPlayer) RunGuarded(b, "OnStartLocalPlayer", [b] { b->OnStartLocalPlayer(); });
  }
}

NetworkBehaviour& NetworkSystem::BehaviourAt(NetworkIdentity& identity, uint8_t index) {
  auto behaviours = identity.Behaviours();
  // The index comes from the message: with 3 behaviours, 0 to 2 pass and 3 breaks the format.
  if (index >= behaviours.size()) throw NetworkFormatError("component index " + std::to_string(index));
  return *behaviours[index];
}

// Separates two failures: a bad id, kind or component index throws and costs the peer its
// connection, while a missing object gives an empty result.
std::optional<NetworkSystem::IncomingCall> NetworkSystem::ReadIncomingCall(NetworkReader& reader, RemoteCallKind kind,
                                                                         PeerLog& log) {
  auto [netId, index, id, payload] = ReadCall(reader);
  bool command = kind == RemoteCallKind::Command;
  const RemoteCall* call = RemoteCalls::Find(id);
  // Checking the kind stops a client from running a remote call by sending its id as a command.
  if (!call || call->kind != kind)
    throw NetworkFormatError(std::string(command ? "unknown command id " : "unknown remote call id ") + std::to_string(id));
  NetworkIdentity* identity = Find(netId);
  if (!identity) {
    // The object may have gone a moment ago; nothing to run it on.
    log.Warning(Now(), std::string(command ? "Command " : "RPC ") + call->signature + " for unknown object " +
                           std::to_string(netId) + ": dropped");
    return std::nullopt;
  }
  return IncomingCall{identity, &BehaviourAt(*identity, index), call, id, payload};
}

void NetworkSystem::Invoke(NetworkBehaviour& target, uint16_t id, std::span<const uint8_t> payload, PeerLog* log) {
  const RemoteCall* call = RemoteCalls::Find(id);
  if (!call) throw NetworkFormatError("unknown call id " + std::to_string(id));
  // The exact dynamic type is compared, so a subclass of the call's component does not pass.
  if (std::type_index(typeid(target)) != call->component)
    throw NetworkFormatError("call " + call->signature + " on a " + target.TypeName());
  // Reads over the payload alone, so a call cannot read past its own arguments.
  NetworkReader reader(payload);
  try {
    call->invoke(target, reader);
  } catch (const NetworkFormatError&) {
    // This handler must stand before the next one, which would also catch the error and log bad
    // arguments as a game failure, leaving the peer connected.
    throw;
  } catch (const std::exception& e) {
    // The game's own failure: logged like any hook's, the connection stays.
    std::string line = DescribeCallSite(&target, call->signature) + ": " + e.what();
    if (log)
      log->Write(Now(), LogLevel::Error, line);
    else
      Log::Error(line);
  }
}

// The kind byte has already been taken by ReadMessage. The payload points into the message, so it
// lasts only as long as those bytes.
CallMessage ReadCall(NetworkReader& reader) {
  CallMessage m{};
  m.netId = reader.ReadVarUInt32();
  m.index = reader.ReadByte();
  m.id = reader.ReadUInt16();
  uint64_t length = reader.ReadVarUInt();
  // Compared at 64 bits, before the cast can narrow it. With 4 bytes left, a length of 5 fails
  // here and a length of 3 fails in ExpectEnd.
  if (length > reader.Remaining()) throw NetworkFormatError("payload beyond the message");
  m.payload = reader.ReadSpan(static_cast<size_t>(length));
  reader.ExpectEnd();
  return m;
}

// Writes the fields in the order ReadCall takes them, after the kind byte. The behaviour must
// belong to the identity, because its position in the list is how the other side finds it.
NetworkWriter WriteCall(MessageKind kind, NetworkIdentity& identity, NetworkBehaviour& from, uint16_t id,
                        const std::vector<uint8_t>& payload) {
  NetworkWriter w;
  w.WriteByte(static_cast<uint8_t>(kind));
  w.WriteVarUInt(identity.netId());
  auto behaviours = identity.Behaviours();
  w.WriteByte(static_cast<uint8_t>(std::find(behaviours.begin(), behaviours.end(), &from) - behaviours.begin()));
  w.WriteUInt16(id);
  w.WriteVarUInt(payload.size());
  w.WriteBytes(payload);
  return w;
}

void NetworkSystem::SendCommand(NetworkBehaviour& from, uint16_t id, const std::vector<uint8_t>& payload) {
  NetworkIdentity* identity = from.netIdentity();
  const RemoteCall* call = RemoteCalls::Find(id);
  std::string name = call ? call->signature : std::to_string(id);
  if (!identity || !identity->onClient || !identity->localPlayer) {
    Log::Warning("Command " + name + " not sent: this copy is not the local player's own");
    return;
  }
  // Runs before this function returns, so a host sees a command's effects at once, where a
  // client's command waits for the network.
  if (identity->onServer) {
    // A host's own player: the server's copy is this one.
    Invoke(from, id, payload);
    return;
  }
  if (!clientConnected) return;
  clientTransport.Send(0, 0, WriteCall(MessageKind::Command, *identity, from, id, payload).Bytes());
}

// Remote clients are sent the call before the host runs it. If the host's run sends another RPC,
// the clients' messages still go out in the order of the calls.
void NetworkSystem::SendRpc(NetworkBehaviour& from, uint16_t id, const std::vector<uint8_t>& payload) {
  NetworkIdentity* identity = from.netIdentity();
  const RemoteCall* call = RemoteCalls::Find(id);
  std::string name = call ? call->signature : std::to_string(id);
  if (!identity || !identity->onServer) {
    Log::Warning("RPC " + name + " not sent: this copy is not live on a server");
    return;
  }
  SendToReady(WriteCall(MessageKind::ClientRpc, *identity, from, id, payload).Bytes(), 0);
  // A host's own client receives it like any client, here and now.
  if (identity->onClient) Invoke(from, id, payload);
}

void NetworkSystem::Forget(NetworkIdentity& identity) {
  auto it = objects.find(identity.id);
  // The entry must hold this very object, so an old copy cannot remove another object that now has
  // its id.
  if (it != objects.end() && it->second.Get() == &identity) objects.erase(it);
}

// False also when no system exists.
bool NetworkServer::active() {
  NetworkSystem* net = NetworkSystem::Current();
  return net && net->ServerActive();
}

bool NetworkClient::active() {
  NetworkSystem* net = NetworkSystem::Current();
  return net && net->ClientActive();
}

// Both outputs are written only after all checks, so a failure leaves them unchanged. Without a
// colon the port is left alone, and the caller's value serves as the default.
bool ParseNetworkAddress(const std::string& text, std::string& host, uint16_t& port, std::string* problem) {
  auto fail = [&](const char* why) {
    if (problem) *problem = why;
    return false;
  };
  // A second colon or a bracket belongs to an IPv6 address, which no host name holds.
  if (text.find('[') != std::string::npos || std::count(text.begin(), text.end(), ':') > 1) return fail(kOnlyIpv4);
  size_t colon = text.rfind(':');
  std::string name = colon == std::string::npos ? text : text.substr(0, colon);
  // 253 characters is the longest name DNS allows.
  if (name.empty() || name.size() > 253 || name.find_first_of(" \t/") != std::string::npos)
    return fail("expects HOST or HOST:PORT (port 1..65535)");
  if (colon != std::string::npos) {
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole rest must be digits: "host:" has none, "host:77x" stops early, and "host:70000"
    // fits in unsigned but exceeds 65535.
    if (ec != std::errc() || ptr != end || begin == end || value < 1 || value > 65535)
      return fail("expects HOST or HOST:PORT (port 1..65535)");
    port = static_cast<uint16_t>(value);
  }
  host = name;
  return true;
}

}  // namespace engine
