// The menu's host and join controls over the network manager.

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/ui/input_field.h"
#include "tests/net/net_world.h"

namespace engine::test {
namespace {

// Builds the host and join menu in a world's scene, then types and clicks as a player would and
// checks the network state, the status text or the log. The constructor wires buttons, address
// field and status text to NetworkManagerControls and runs one frame before the test clicks. The
// manager singleton and the settings are shared by the whole process. A test that makes several
// menus therefore destroys each manager before the next is made, and a test that sets the bind
// address clears it when it ends.
struct Controls {
  explicit Controls(NetWorld& world) {
    // GameObject::Create takes no world and builds in the current one, so this has to come first.
    world.MakeCurrent();
    manager = GameObject::Create("NetworkManager")->AddComponent<NetworkManager>();
    manager->onlineScene = "NetArena";
    manager->offlineScene = "NetLobby";
    manager->playerPrefab = TemplateRef{"net_pawn"};
    GameObject* panel = GameObject::Create("Panel");
    host = GameObject::Create("Host")->AddComponent<Button>();
    join = GameObject::Create("Join")->AddComponent<Button>();
    GameObject* field = GameObject::Create("Address");
    label = field->AddComponent<Text>();
    address = field->AddComponent<InputField>();
    address->textComponent = label;
    status = GameObject::Create("Status")->AddComponent<Text>();
    auto* c = panel->AddComponent<NetworkManagerControls>();
    c->hostButton = host;
    c->joinButton = join;
    c->addressField = address;
    c->statusText = status;
    world.Frame();
  }
  NetworkManager* manager;
  Button* host;
  Button* join;
  Text* label;
  InputField* address;
  Text* status;
};

TEST(NetworkManagerControls, HostThenJoinAtTheTypedAddress) {
  Log::SetStderr(false);
  Settings::Current().Set("net.bind_address", "127.0.0.1");
  NetWorld server, client;
  {
    // Leaving this block drops just the pointers; the objects live on in the server's world.
    Controls hostSide(server);
    hostSide.manager->networkPort = 0;
    hostSide.host->onClick.Invoke();
    ASSERT_TRUE(server.Net().IsHost());
  }
  server.Frame();
  uint16_t port = server.Net().ServerPort();
  // One manager per process: the host's goes before the client's world makes its own.
  Destroy(NetworkManager::singleton.Get()->gameObject());
  // Gives the Destroy above a frame to finish before the next manager is made.
  server.Frame();
  Controls joinSide(client);
  joinSide.address->SetText("127.0.0.1:" + std::to_string(port));
  joinSide.join->onClick.Invoke();
  // No frame has run since the click, so the click handler itself must write the status.
  EXPECT_EQ(joinSide.status->text(), "Joining 127.0.0.1:" + std::to_string(port) + "...");
  // The server's two pawns are the host's own and the one that has just joined.
  ASSERT_TRUE(RunUntil({&server, &client}, [&] { return client.LocalPawn() != nullptr && server.Pawns().size() == 2; }));
  Settings::Current().Set("net.bind_address", "");
}

TEST(NetworkManagerControls, AnAddressThatIsNoAddressIsRefusedWithAHint) {
  Log::SetStderr(false);
  NetWorld client;
  Controls side(client);
  // Among these are a port above 65535, a port that is not a number, a missing host and IPv6
  // forms. One menu serves them all, so a refusal must leave it ready for the next try.
  for (const char* typed : {"", "host:port", "a b", ":7777", "h:70000", "::1", "[::1]:7777"}) {
    side.address->SetText(typed);
    side.join->onClick.Invoke();
    EXPECT_FALSE(client.Net().ClientActive()) << typed;
    EXPECT_EQ(side.status->text(), "Type an address such as 127.0.0.1 or 192.168.1.5:7777") << typed;
  }
}

// A bind address that cannot be used is refused by name; the host never falls back to listening
// on every interface.
TEST(NetworkManagerControls, ABindAddressThatCannotBeUsedIsRefusedByName) {
  Log::SetStderr(false);
  struct Case {
    // JSON rather than a string, because a setting may hold another type, as the array in the
    // first case does.
    nlohmann::json value;
    std::string says;
  };
  const Case cases[] = {
      {nlohmann::json::array({1, 2}), "Setting \"net.bind_address\" must be an IPv4 address in text"},
      {"::1", "Cannot listen on '::1': IPv6 addresses are not supported, only IPv4 addresses and host names"},
      {"localhost", "Cannot listen on 'localhost': not an IPv4 address"},
  };
  for (const Case& c : cases) {
    NetWorld server;
    Settings::Current().Set("net.bind_address", c.value);
    Controls side(server);
    // With any free port allowed, a port in use cannot be what stops the host.
    side.manager->networkPort = 0;
    // Made anew for each case, so a line logged for an earlier address cannot satisfy this one.
    LogCapture log;
    side.host->onClick.Invoke();
    EXPECT_FALSE(server.Net().IsHost()) << c.value;
    EXPECT_TRUE(log.Contains(c.says)) << c.value << ": " << testing::PrintToString(log.Lines());
    Destroy(NetworkManager::singleton.Get()->gameObject());
    server.Frame();
  }
  Settings::Current().Set("net.bind_address", "");
}

}  // namespace
}  // namespace engine::test
