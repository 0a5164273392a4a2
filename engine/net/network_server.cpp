// The server half of NetworkSystem: connections, the online scene, spawning, commands and the
// synchronised state it sends.

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/messages.h"
#include "engine/net/network_behaviour.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_start_position.h"
#include "engine/net/network_system.h"

namespace engine {

// Scene set-up comes before polling, so a peer that connects in the same frame gets its Scene
// message at once. The loop tests serverActive on every turn because a handled command can run
// game code that calls Stop.
void NetworkSystem::ServerReceive() {
  if (serverSceneRequested >= 0 && SceneLoadedSince(serverSceneRequested)) ServerSetUpScene();
  EnetTransport::Event event;
  while (serverActive && serverTransport.Poll(event)) {
    // Adding 1 keeps number 0 free for a host's own client: peer 0 becomes connection 1.
    int connection = event.peer + 1;
    switch (event.kind) {
      case EnetTransport::EventKind::Connected: {
        // A host's own entry is left out of the count. With maxConnections 8 and entries 0 to 8, 9
        // - 1 = 8, so the next peer is refused. It gets no entry, and its later events fail the
        // count checks below.
        if (ConnectionCount() - static_cast<int>(connections.count(0)) >= config.maxConnections) {
          refusedLog.Warning(Now(), "Client " + std::to_string(connection) + " refused: the host is full");
          serverTransport.Disconnect(event.peer, DisconnectReason::HostFull);
          break;
        }
        Log::Info("Client " + std::to_string(connection) + " connected");
        Connection& c = connections[connection];
        c = Connection{};
        c.peer = event.peer;
        c.connectedAt = Now();
        c.log = PeerLog("Client " + std::to_string(connection));
        // While the scene is still loading, the message waits for ServerSetUpScene.
        if (serverSceneRequested < 0) SendScene(connection);
        break;
      }
      case EnetTransport::EventKind::Disconnected:
        if (connections.count(connection)) DropConnection(connection, "disconnected");
        break;
      case EnetTransport::EventKind::Received:
        if (connections.count(connection)) HandleServerMessage(connection, event.data);
        break;
      case EnetTransport::EventKind::Oversized:
        if (connections.count(connection))
          DropConnection(connection, "sent a bad message (" + OversizedMessage(event.detail) + ")");
        break;
    }
  }
  if (serverActive) DropUnready();
}

// Late numbers are collected first because DropConnection erases from the map being walked. The
// wait runs from the moment of connection, not from the Scene message: connected at 10 with a
// timeout of 5, a client is dropped from 15 on.
void NetworkSystem::DropUnready() {
  double now = Now();
  refusedLog.Tick(now);
  std::vector<int> late;
  for (auto& [number, c] : connections) {
    c.log.Tick(now);
    if (number != 0 && !c.ready && now - c.connectedAt >= config.readyTimeout) late.push_back(number);
  }
  for (int number : late) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%g", config.readyTimeout);
    DropConnection(number, std::string("was not ready within ") + seconds + " s");
  }
}

// Scene objects take their ids before OnServerReady makes the host's player, which therefore gets
// an id after theirs. Clearing the request first stops ServerReceive from setting the scene up
// again next frame.
void NetworkSystem::ServerSetUpScene() {
  serverSceneRequested = -1;
  SetUpSceneObjects(true);
  for (auto& [number, c] : connections)
    if (number != 0 && !c.sceneSent) SendScene(number);
  if (connections.count(0)) OnServerReady(0);
}

void NetworkSystem::SendScene(int connection) {
  NetworkWriter w;
  w.WriteByte(static_cast<uint8_t>(MessageKind::Scene));
  w.WriteString(config.onlineScene);
  SendTo(connection, w.Bytes(), 0);
  connections[connection].sceneSent = true;
}

// Both lambdas run inside ReadMessage: a NetworkFormatError thrown while handling ends in the
// second one, which drops the sender, and the result is false.
bool NetworkSystem::HandleServerMessage(int connection, std::span<const uint8_t> data) {
  return ReadMessage(
      data,
      [&](NetworkReader& reader, MessageKind kind) {
        switch (kind) {
          case MessageKind::Ready:
            reader.ExpectEnd();
            // Ready counts once, and only after SendScene has run for this connection. A repeated
            // one would otherwise spawn a second player.
            if (!connections[connection].sceneSent || connections[connection].ready)
              throw NetworkFormatError("ready out of turn");
            OnServerReady(connection);
            break;
          case MessageKind::Command:
            RunCommand(connection, reader);
            break;
          default:
            throw NetworkFormatError("message kind " + std::to_string(static_cast<int>(kind)));
        }
      },
      [&](const std::string& why) { DropConnection(connection, "sent a bad message (" + why + ")"); });
}

// An empty result was already logged, so the command just ends here. Malformed arguments throw out
// of Invoke and cost the sender its connection.
void NetworkSystem::RunCommand(int connection, NetworkReader& reader) {
  PeerLog& log = connections[connection].log;
  std::optional<IncomingCall> in = ReadIncomingCall(reader, RemoteCallKind::Command, log);
  if (!in) return;
  // Only the owner may command an object. A command from client 2 for client 1's player is logged
  // and dropped, but client 2 stays connected.
  if (in->identity->ownerConnection != connection) {
    log.Warning(Now(), "Command " + in->call->signature + " from client " + std::to_string(connection) +
                           ", which does not own object " + std::to_string(in->identity->id) + ": dropped");
    return;
  }
  Invoke(*in->target, in->id, in->payload, &log);
}

// Existing spawned objects go out before the new player is made. Its own player then reaches the
// client once, through the loop in AddPlayer, which needs ready to be set already.
void NetworkSystem::OnServerReady(int connection) {
  connections[connection].ready = true;
  if (connection != 0)
    for (NetworkIdentity* identity : Objects())
      if (identity->prefabIndex >= 0) SendSpawn(connection, *identity);
  AddPlayer(connection);
}

void NetworkSystem::AddPlayer(int connection) {
  // A host that has left the online scene keeps its connections but makes no player outside it.
  if (!InOnlineScene()) {
    Log::Info("Client " + std::to_string(connection) + " is ready; no player for it outside the online scene");
    return;
  }
  std::vector<NetworkStartPosition*> starts;
  for (GameObject* o : engine.Objects())
    if (o->activeInHierarchy())
      if (auto* s = o->GetComponent<NetworkStartPosition>()) starts.push_back(s);
  Vector3 position;
  Quaternion rotation;
  if (!starts.empty()) {
    // Start positions are used in rotation: with 3 of them, the fifth player has playersSpawned 4,
    // and 4 % 3 = 1 picks the second.
    Transform* t = starts[static_cast<size_t>(playersSpawned) % starts.size()]->transform();
    position = t->position();
    rotation = t->rotation();
  }
  // Counted before the spawn is tried, so a failed one still uses up its turn.
  ++playersSpawned;
  GameObject* player = nullptr;
  try {
    // Index 0 exists because ReadyToStart refuses an empty list. If the template fails, the client
    // stays connected without a player.
    player = engine.Instantiate(TemplateRef{config.spawnables[0]}, position, rotation);
  } catch (const std::exception& e) {
    Log::Error(std::string("The player template could not be spawned: ") + e.what());
    return;
  }
  NetworkIdentity* identity = player->GetComponent<NetworkIdentity>();
  if (!identity) {
    Log::Error("The player template '" + config.spawnables[0] + "' has no NetworkIdentity");
    Destroy(player);
    return;
  }
  identity->id = nextNetId++;
  // An index of 0 or more marks a spawned object: SetUpSceneObjects passes over it, and
  // OnServerReady sends it to later joiners.
  identity->prefabIndex = 0;
  identity->ownerConnection = connection;
  identity->localPlayer = connection == 0;
  objects[identity->id] = identity;
  // The copies exist everywhere before the server's start step may send anything about them.
  identity->onServer = true;
  for (auto& [number, c] : connections)
    if (number != 0 && c.ready) SendSpawn(number, *identity);
  // A host's own client sees every player, its own and the others'.
  StartRoles(*identity, true, clientActive);
}

// The order of the writes is the message format, so the reading side must follow it exactly. The
// behaviours' state comes last, serialised with true, where ServerSendChanges passes false.
void NetworkSystem::SendSpawn(int connection, NetworkIdentity& identity) {
  Transform* t = identity.transform();
  NetworkWriter w;
  w.WriteByte(static_cast<uint8_t>(MessageKind::Spawn));
  w.WriteVarUInt(identity.id);
  w.WriteVarUInt(static_cast<uint64_t>(identity.prefabIndex));
  // Depends on the receiver: the same object is written as owned for one client and not owned for
  // the others.
  w.WriteBool(identity.ownerConnection == connection);
  w.WriteVector3(t->position());
  w.WriteQuaternion(t->rotation());
  w.WriteVector3(t->localScale());
  for (NetworkBehaviour* b : identity.Behaviours()) b->OnSerialize(w, true);
  SendTo(connection, w.Bytes(), 0);
}

// Does nothing for a number already gone. The reason is worded to follow "Client N" in the log
// line.
void NetworkSystem::DropConnection(int connection, const std::string& why) {
  auto it = connections.find(connection);
  if (it == connections.end()) return;
  // The log lives inside the entry, so it is flushed before the erase below.
  it->second.log.Flush();
  Log::Warning("Client " + std::to_string(connection) + " " + why + "; its connection is closed");
  if (it->second.peer >= 0) serverTransport.Disconnect(it->second.peer, DisconnectReason::Refused);
  connections.erase(it);
  // The entry is already erased, so Unspawn goes only to the remaining ready clients. Objects()
  // returns a separate list, which lets Forget erase from the map during the loop.
  for (NetworkIdentity* identity : Objects()) {
    if (identity->ownerConnection != connection) continue;
    NetworkWriter w;
    w.WriteByte(static_cast<uint8_t>(MessageKind::Unspawn));
    w.WriteVarUInt(identity->id);
    SendToReady(w.Bytes(), 0);
    Forget(*identity);
    Destroy(identity->gameObject());
  }
}

// Quietly sends nothing for an unknown number or for a host's own client, whose peer is -1.
void NetworkSystem::SendTo(int connection, std::span<const uint8_t> bytes, int channel) {
  auto it = connections.find(connection);
  if (it != connections.end() && it->second.peer >= 0) serverTransport.Send(it->second.peer, channel, bytes);
}

void NetworkSystem::SendToReady(std::span<const uint8_t> bytes, int channel) {
  for (auto& [number, c] : connections)
    if (c.ready && c.peer >= 0) serverTransport.Send(c.peer, channel, bytes);
}

void NetworkSystem::ServerSendChanges() {
  for (NetworkIdentity* identity : Objects()) {
    auto behaviours = identity->Behaviours();
    for (size_t i = 0; i < behaviours.size(); ++i) {
      NetworkBehaviour* b = behaviours[i];
      // Each changed behaviour gets its own message, serialised once and shared by all ready
      // clients. Unchanged ones cost no traffic.
      if (b->syncVarDirtyBits() == 0) continue;
      NetworkWriter w;
      w.WriteByte(static_cast<uint8_t>(MessageKind::SyncVars));
      w.WriteVarUInt(identity->id);
      w.WriteByte(static_cast<uint8_t>(i));
      b->OnSerialize(w, false);
      // Cleared even when no client is ready, so a change is sent in one pass only.
      b->ClearSyncVarDirtyBits();
      SendToReady(w.Bytes(), b->SyncChannel());
    }
  }
}

}  // namespace engine
