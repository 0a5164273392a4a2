/*
 * Turns a scene component's settings into a running host, server or client, and connects the
 * menu's buttons and status text to it. The first manager to awake becomes the singleton through
 * which the controls reach it. Each start passes through Configure, which checks the settings and
 * hands them to the current NetworkSystem, before that system is told to start. Join stores the
 * typed address in the manager first, because StartClient takes it from there.
 */
#include "engine/net/network_manager.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/net/network_system.h"

namespace engine {

Ref<NetworkManager> NetworkManager::singleton;

void NetworkManager::Describe(TypeBuilder<NetworkManager>& b) {
  b.Field("onlineScene", &NetworkManager::onlineScene)
      .Field("offlineScene", &NetworkManager::offlineScene)
      .Field("playerPrefab", &NetworkManager::playerPrefab)
      .Field("networkAddress", &NetworkManager::networkAddress)
      .Field("networkPort", &NetworkManager::networkPort)
      .Field("maxConnections", &NetworkManager::maxConnections);
}

void NetworkManager::Awake() {
  // Loading a scene that contains a manager creates another one. The newcomer is destroyed, and
  // the first keeps its settings across scene loads.
  if (singleton) {
    Destroy(gameObject());
    return;
  }
  singleton = this;
  DontDestroyOnLoad(gameObject());
}

bool NetworkManager::Configure() {
  NetworkSystem* net = NetworkSystem::Current();
  if (!net) {
    Log::Error("There is no networking in this run");
    return false;
  }
  // The callers narrow the port to 16 bits after this check. Without it, 65536 would turn into 0,
  // which asks for any free port.
  if (networkPort < 0 || networkPort > 65535) {
    Log::Error("Network port " + std::to_string(networkPort) + " is out of range");
    return false;
  }
  const Settings& settings = Settings::Current();
  // A bind address that cannot be used must not widen the listening to every interface.
  if (settings.Has("net.bind_address") && !settings.HoldsText("net.bind_address")) {
    Log::Error("Setting \"net.bind_address\" must be an IPv4 address in text, such as \"192.168.1.5\"");
    return false;
  }
  NetworkConfig config;
  config.onlineScene = onlineScene;
  config.offlineScene = offlineScene;
  // Spawn messages name a template by its index in this list, so server and clients must agree on
  // it. The player is index 0.
  config.spawnables = {playerPrefab.name};
  config.maxConnections = maxConnections;
  config.bindAddress = settings.GetString("net.bind_address", "");
  // The values already in `config` serve as defaults when a setting is absent.
  config.readyTimeout = settings.GetDouble("net.ready_timeout", config.readyTimeout);
  config.maxSpawnedObjects = static_cast<int>(settings.GetInt("net.max_spawned_objects", config.maxSpawnedObjects));
  net->Configure(std::move(config));
  return true;
}

// Configure must come first: it also establishes that a current NetworkSystem exists, which the
// right-hand side dereferences.
bool NetworkManager::StartHost() {
  return Configure() && NetworkSystem::Current()->StartHost(static_cast<uint16_t>(networkPort));
}

bool NetworkManager::StartServer() {
  return Configure() && NetworkSystem::Current()->StartServer(static_cast<uint16_t>(networkPort));
}

bool NetworkManager::StartClient() {
  // Port 0 is acceptable for listening, where it means any free port, but there is nothing to
  // connect to at 0. Configure checks the upper bound.
  if (networkPort < 1) {
    Log::Error("Network port " + std::to_string(networkPort) + " is out of range");
    return false;
  }
  return Configure() && NetworkSystem::Current()->StartClient(networkAddress, static_cast<uint16_t>(networkPort));
}

// Loads the offline scene even when there is no networking to stop; an empty name leaves the
// current scene in place.
void NetworkManager::StopHost() {
  if (NetworkSystem* net = NetworkSystem::Current()) net->Stop();
  if (!offlineScene.empty()) SceneManager::LoadScene(offlineScene);
}

void NetworkManagerControls::Describe(TypeBuilder<NetworkManagerControls>& b) {
  b.Field("hostButton", &NetworkManagerControls::hostButton)
      .Field("joinButton", &NetworkManagerControls::joinButton)
      .Field("addressField", &NetworkManagerControls::addressField)
      .Field("statusText", &NetworkManagerControls::statusText);
}

// Both buttons must be assigned, whereas `addressField` and `statusText` may be missing.
void NetworkManagerControls::Start() {
  Ref<NetworkManagerControls> self(this);
  hostButton->onClick.AddListener([self] { self->Host(); });
  joinButton->onClick.AddListener([self] { self->Join(); });
}

void NetworkManagerControls::Host() {
  Status("Hosting...");
  // A failure replaces the "Hosting..." text; on success it stays.
  if (!NetworkManager::singleton->StartHost()) Status("Could not host on port " + std::to_string(NetworkManager::singleton->networkPort));
}

void NetworkManagerControls::Join() {
  NetworkManager& manager = *NetworkManager::singleton;
  std::string host;
  // Starts from the manager's own port, since the typed address may leave the port out, as the
  // hint below shows.
  uint16_t port = static_cast<uint16_t>(manager.networkPort);
  std::string typed = addressField ? addressField->text() : manager.networkAddress;
  std::string problem;
  if (!ParseNetworkAddress(typed, host, port, &problem)) {
    Log::Warning("Not an address to join: '" + typed + "' (" + problem + ")");
    Status("Type an address such as 127.0.0.1 or 192.168.1.5:7777");
    return;
  }
  // Reached only with a valid address, so a typing mistake leaves the manager's earlier address
  // and port untouched.
  manager.networkAddress = host;
  manager.networkPort = port;
  Status("Joining " + host + ":" + std::to_string(port) + "...");
  if (!manager.StartClient()) Status("Could not join " + host);
}

void NetworkManagerControls::Status(const std::string& text) {
  if (statusText) statusText->SetText(text);
}

}  // namespace engine
