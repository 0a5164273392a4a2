// The client half of NetworkSystem: the connection to the server, the online scene, spawned
// copies, synchronised state and remote calls.

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/messages.h"
#include "engine/net/network_behaviour.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_system.h"

namespace engine {

void NetworkSystem::ClientReceive() {
  // The scene loads some time after it was requested, so each call checks whether it has arrived
  // before handling events.
  if (!clientReady && SceneLoadedSince(clientSceneRequested)) ClientSetUpScene();
  EnetTransport::Event event;
  // `clientActive` is tested again each round because handling a message can stop the client.
  while (clientActive && clientTransport.Poll(event)) {
    switch (event.kind) {
      case EnetTransport::EventKind::Connected:
        clientConnected = true;
        Log::Info("Connected to the server");
        break;
      case EnetTransport::EventKind::Disconnected:
        // Unless the host was full, the text depends on whether Connected ever arrived: a lost
        // connection reads differently from a server that never answered.
        if (static_cast<DisconnectReason>(event.detail) == DisconnectReason::HostFull)
          StopClient("the host is full");
        else
          StopClient(clientConnected ? "the server closed the connection" : "the server could not be reached");
        return;
      case EnetTransport::EventKind::Received:
        if (!HandleClientMessage(event.data)) return;
        break;
      case EnetTransport::EventKind::Oversized:
        StopClient("the server sent a bad message (" + OversizedMessage(event.detail) + ")");
        return;
    }
  }
  clientLog.Tick(Now());
}

// Runs once per online scene, since `clientReady` is set first. The scene's own objects are set up
// before Ready goes out, because Ready asks the server to start spawning. It goes to peer 0, the
// server, on the reliable channel.
void NetworkSystem::ClientSetUpScene() {
  clientReady = true;
  SetUpSceneObjects(false);
  NetworkWriter w;
  w.WriteByte(static_cast<uint8_t>(MessageKind::Ready));
  clientTransport.Send(0, 0, w.Bytes());
}

// Returns false once the client has been stopped, so that ClientReceive reads no further. `read`
// covers malformed messages, while `stay` covers a well-formed spawn that OnSpawn refused.
bool NetworkSystem::HandleClientMessage(std::span<const uint8_t> data) {
  bool stay = true;
  bool read = ReadMessage(
      data,
      [&](NetworkReader& reader, MessageKind kind) {
        switch (kind) {
          case MessageKind::Scene: {
            std::string scene = reader.ReadString(kMaxSceneName);
            reader.ExpectEnd();
            // Only the scene this game plays online: a server does not get to open any other.
            if (scene != config.onlineScene || clientSceneRequested >= 0)
              throw NetworkFormatError("scene '" + scene + "'");
            // The frame number marks when loading was asked for, and ClientReceive uses it to see
            // that the scene has loaded since. A negative value means no request yet, so a second
            // Scene message is rejected above.
            clientSceneRequested = engine.FrameCount();
            engine.LoadScene(scene);
            break;
          }
          case MessageKind::Spawn:
            stay = OnSpawn(reader);
            break;
          case MessageKind::Unspawn: {
            uint32_t netId = reader.ReadVarUInt32();
            reader.ExpectEnd();
            // An unknown id is not an error: OnSpawn may have made no copy, for instance outside
            // the online scene.
            if (NetworkIdentity* identity = Find(netId)) {
              Forget(*identity);
              Destroy(identity->gameObject());
            }
            break;
          }
          case MessageKind::SyncVars:
            OnSyncVars(reader);
            break;
          case MessageKind::ClientRpc:
            OnRpc(reader);
            break;
          default:
            throw NetworkFormatError("message kind " + std::to_string(static_cast<int>(kind)));
        }
      },
      [&](const std::string& why) { StopClient("the server sent a bad message (" + why + ")"); });
  return read && stay;
}

// Reads the fixed fields, checks them, makes the copy, and only then reads the rest, because the
// copy's own behaviours have to decode their state. Returns false only when the client was
// stopped; malformed data throws.
bool NetworkSystem::OnSpawn(NetworkReader& reader) {
  uint32_t netId = reader.ReadVarUInt32();
  uint64_t prefab = reader.ReadVarUInt();
  bool owned = reader.ReadBool();
  Vector3 position = reader.ReadVector3(kMaxCoordinate);
  Quaternion rotation = reader.ReadQuaternion();
  Vector3 scale = reader.ReadVector3(kMaxScale);
  // Id 0 stands for no object, so it can never be given to a copy.
  if (netId == 0 || Find(netId)) throw NetworkFormatError("object id " + std::to_string(netId) + " taken");
  // Compared at full 64-bit width, before the value is narrowed to int below. With one template,
  // only index 0 passes.
  if (prefab >= config.spawnables.size()) throw NetworkFormatError("template index " + std::to_string(prefab));
  std::string refusal = SpawnRefusal(owned);
  if (!refusal.empty()) {
    StopClient(refusal);
    return false;
  }
  // After the player has left the online scene (its exit button keeps the connection), a copy
  // would start in whatever scene is loaded: none is made there.
  if (!InOnlineScene()) return true;
  GameObject* object = nullptr;
  try {
    object = engine.Instantiate(TemplateRef{config.spawnables[prefab]}, position, rotation);
  } catch (const std::exception& e) {
    Log::Error(std::string("A spawned object could not be made: ") + e.what());
    // The connection is kept without this object; later changes to its id find no copy and are
    // ignored.
    return true;
  }
  NetworkIdentity* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) {
    Destroy(object);
    throw NetworkFormatError("template '" + config.spawnables[prefab] + "' is not networked");
  }
  try {
    // The states follow one another in component order, so both sides need the same components in
    // the same order. ExpectEnd catches leftover bytes.
    for (NetworkBehaviour* b : identity->Behaviours()) b->OnDeserialize(reader, true);
    reader.ExpectEnd();
  } catch (const NetworkFormatError&) {
    // The half-read copy has not entered `objects` yet, so destroying it is enough before the
    // error is passed on.
    Destroy(object);
    throw;
  }
  object->transform()->SetLocalScale(scale);
  identity->id = netId;
  identity->prefabIndex = static_cast<int>(prefab);
  identity->localPlayer = owned;
  objects[netId] = identity;
  // Comes last so that the start callbacks find the state, id and ownership already in place.
  StartRoles(*identity, false, true);
  return true;
}

std::string NetworkSystem::SpawnRefusal(bool owned) const {
  int spawned = 0;
  bool ownsOne = false;
  for (NetworkIdentity* identity : Objects()) {
    // Scene objects have index -1 and do not count towards the limit.
    spawned += identity->prefabIndex >= 0;
    ownsOne = ownsOne || identity->localPlayer;
  }
  if (owned && ownsOne) return "the server gave this client a second player of its own";
  // The new object is not counted yet: with a limit of 3, the third passes at a count of 2 and the
  // fourth is refused.
  if (spawned >= config.maxSpawnedObjects)
    return "the server spawned more than " + std::to_string(config.maxSpawnedObjects) + " objects";
  return "";
}

// Applies one component's changes; `index` is its place in the object's component order.
void NetworkSystem::OnSyncVars(NetworkReader& reader) {
  uint32_t netId = reader.ReadVarUInt32();
  uint8_t index = reader.ReadByte();
  NetworkIdentity* identity = Find(netId);
  // Changes for a copy that has gone (or, on the unreliable channel, not come yet) are stale.
  if (!identity) return;
  BehaviourAt(*identity, index).OnDeserialize(reader, false);
  reader.ExpectEnd();
}

void NetworkSystem::OnRpc(NetworkReader& reader) {
  // Without a value there is nothing to run, and the client carries on.
  if (std::optional<IncomingCall> in = ReadIncomingCall(reader, RemoteCallKind::ClientRpc, clientLog))
    Invoke(*in->target, in->id, in->payload, &clientLog);
}

void NetworkSystem::StopClient(const std::string& why) {
  clientLog.Flush();
  Log::Warning("Disconnected: " + why);
  // Noted before Stop, so the offline scene loads only if the client was active on entry. With no
  // offline scene configured, the current one stays.
  bool wasConnected = clientActive;
  Stop();
  if (wasConnected && !config.offlineScene.empty()) engine.LoadScene(config.offlineScene);
}

}  // namespace engine
