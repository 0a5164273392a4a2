#pragma once
// The project's network set-up and the host, join and server operations its controls call.

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/field_codec.h"
#include "engine/core/ref.h"
#include "engine/ui/input_field.h"
#include "engine/ui/ui.h"

namespace engine {

/// One for the whole run (a later one removes its own object); survives scene changes. Hosting
/// or serving loads `onlineScene` here and, once a client joins, there; a client whose
/// connection ends goes back to `offlineScene`. Players are copies of `playerPrefab`.
class NetworkManager : public Behaviour {
 public:
  static Ref<NetworkManager> singleton;

  std::string onlineScene;
  std::string offlineScene;
  TemplateRef playerPrefab;
  std::string networkAddress = "127.0.0.1";
  int networkPort = 7777;
  int maxConnections = 8;

  void Awake() override;
  /// Server and own client in this process. False (with an error line) when it cannot listen.
  bool StartHost();
  /// A server without a player of its own.
  bool StartServer();
  /// Connects to networkAddress:networkPort.
  bool StartClient();
  /// Ends the game on this side and goes back to the offline scene.
  void StopHost();

  static void Describe(TypeBuilder<NetworkManager>& b);

 private:
  bool Configure();
};

/// The menu's multiplayer controls: host on the manager's port, or join the address typed in
/// the field ("HOST" or "HOST:PORT"). A status label, when set, tells what happened.
class NetworkManagerControls : public Behaviour {
 public:
  Ref<Button> hostButton;
  Ref<Button> joinButton;
  Ref<InputField> addressField;
  Ref<Text> statusText;

  void Start() override;
  void Host();
  void Join();

  static void Describe(TypeBuilder<NetworkManagerControls>& b);

 private:
  void Status(const std::string& text);
};

}  // namespace engine
