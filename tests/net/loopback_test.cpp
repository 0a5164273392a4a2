// A server and two clients (or a host and a client) in one process, over UDP on 127.0.0.1.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/net/messages.h"
#include "engine/render/render.h"
#include "tests/net/net_world.h"
#include "tests/support/hostile_peer.h"

namespace engine::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs a server with two clients, or a host with one client, in a single process and checks where
// each command, remote call and synchronised value takes effect. The fixtures connect the worlds
// and step them until every world holds both pawns, so a test starts with all players spawned. A
// test then acts on one world's pawn and lets RunUntil step the worlds until the effect has
// crossed the network. Malformed or misdirected messages are instead built as bytes and handed
// straight to a message handler, whose return value tells whether the connection is kept.
Bytes CommandMessage(uint32_t netId, uint8_t component, uint16_t id, const Bytes& payload) {
  return test_support::Command(netId, component, id, payload);
}

class ServerAndTwoClients : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    server.MakeCurrent();
    // Port 0 lets the system pick a free port, so runs side by side do not collide; the clients
    // learn the real one from ServerPort.
    ASSERT_TRUE(server.Net().StartServer(0));
    server.Frame();
    uint16_t port = server.Net().ServerPort();
    ASSERT_NE(port, 0);
    a.MakeCurrent();
    ASSERT_TRUE(a.Net().StartClient("127.0.0.1", port));
    b.MakeCurrent();
    ASSERT_TRUE(b.Net().StartClient("127.0.0.1", port));
    // Two pawns on the server alone would not do: each client must also have received both spawns.
    // Logging to stderr is off, so on failure the captured lines are printed with the assertion.
    bool ok = RunUntil(all, [&] { return server.Pawns().size() == 2 && a.Pawns().size() == 2 && b.Pawns().size() == 2; });
    std::string lines;
    for (auto& l : log.Lines()) lines += l + "\n";
    ASSERT_TRUE(ok) << lines;
  }

  /// The server's copy of a client's own pawn.
  Pawn* ServerCopyOf(NetWorld& client) {
    // An object has the same net id in every world, so the client's id finds the server's copy.
    // The client must still have its local pawn and the server its copy, so tests that remove a
    // player read the id beforehand.
    return server.Object(client.LocalPawn()->netId())->GetComponent<Pawn>();
  }
  // The server's own number for this client's connection, needed to hand in a message as if that
  // client had sent it.
  int ConnectionOf(NetWorld& client) { return ServerCopyOf(client)->netIdentity()->connectionToClient(); }

  // Declared before the worlds, so it is made first and destroyed last and can catch what they log
  // in between.
  LogCapture log;
  NetWorld server, a, b;
  std::vector<NetWorld*> all{&server, &a, &b};
};

TEST_F(ServerAndTwoClients, EachClientSeesBothPlayersAndOwnsOne) {
  for (NetWorld* client : {&a, &b}) {
    Pawn* own = client->LocalPawn();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->localStarts, 1);
    int local = 0;
    for (Pawn* p : client->Pawns()) {
      // Adds 1 for each copy that says it is local; a sum of 1 means the other player's copy does
      // not.
      local += p->isLocalPlayer();
      EXPECT_TRUE(p->isClient());
      EXPECT_FALSE(p->isServer());
      EXPECT_EQ(p->serverStarts, 0);
      EXPECT_NE(server.Object(p->netId()), nullptr) << "one id for every copy";
    }
    EXPECT_EQ(local, 1);
  }
  EXPECT_NE(a.LocalPawn()->netId(), b.LocalPawn()->netId());
  for (Pawn* p : server.Pawns()) {
    EXPECT_TRUE(p->isServer());
    EXPECT_FALSE(p->isLocalPlayer());
    EXPECT_EQ(p->serverStarts, 1);
  }
  // Players stand at the start positions in turn.
  EXPECT_EQ(server.Pawns()[0]->transform()->position().x, -2);
  EXPECT_EQ(server.Pawns()[1]->transform()->position().x, 2);
}

TEST_F(ServerAndTwoClients, OwnersCommandRunsOnTheServersCopyOnly) {
  a.MakeCurrent();
  a.LocalPawn()->Push(1.5f);
  Pawn* target = ServerCopyOf(a);
  // The command travels as a message, so the server's copy changes some frames later. 1.5 has an
  // exact float form, which makes == sound here.
  ASSERT_TRUE(RunUntil(all, [&] { return target->pushed == 1.5f; }));
  EXPECT_EQ(a.LocalPawn()->pushed, 0) << "a client never runs the command itself";
  EXPECT_EQ(ServerCopyOf(b)->pushed, 0);
}

TEST_F(ServerAndTwoClients, CommandFromAClientThatDoesNotOwnTheObjectIsDropped) {
  Pawn* target = ServerCopyOf(a);
  server.MakeCurrent();
  // A well-formed command for a's pawn, handed in under b's connection. True means the connection
  // is kept, although the command itself is dropped.
  EXPECT_TRUE(server.Net().HandleServerMessage(ConnectionOf(b), CommandMessage(target->netId(), 0, Pawn::cmdPush,
                                                                                CallPayload(9.0f))));
  EXPECT_EQ(target->pushed, 0);
  EXPECT_TRUE(log.Contains("which does not own object"));
  EXPECT_EQ(server.Net().ConnectionCount(), 2) << "a stray command is no reason to disconnect";
}

TEST_F(ServerAndTwoClients, RemoteCallReachesEveryClient) {
  server.MakeCurrent();
  ServerCopyOf(a)->Beep();
  uint32_t id = a.LocalPawn()->netId();
  // Looks the pawn up by id in each world, as every world has its own object for it.
  auto copy = [id](NetWorld& w) { return w.Object(id)->GetComponent<Pawn>(); };
  ASSERT_TRUE(RunUntil(all, [&] { return copy(a)->beeps == 1 && copy(b)->beeps == 1; }));
  EXPECT_EQ(ServerCopyOf(a)->beeps, 0) << "a server without a client of its own runs no remote call";
}

TEST_F(ServerAndTwoClients, SynchronisedVariablesReachEveryClient) {
  server.MakeCurrent();
  Pawn* first = ServerCopyOf(a);
  first->SetScore(7);
  // The score and the buddy are changed with no frame between them; each setter marks its own
  // dirty bit, 1 and 2.
  first->SetBuddy(ServerCopyOf(b)->gameObject());
  uint32_t id = first->netId(), buddy = b.LocalPawn()->netId();
  ASSERT_TRUE(RunUntil(all, [&] {
    return a.Object(id)->GetComponent<Pawn>()->score == 7 && b.Object(id)->GetComponent<Pawn>()->score == 7 &&
           b.Object(id)->GetComponent<Pawn>()->buddy.Id() == buddy;
  }));
  // The reference resolves to each side's own copy.
  b.MakeCurrent();
  // What Get returns depends on the current world, hence the MakeCurrent before each of these two
  // checks.
  EXPECT_EQ(b.Object(id)->GetComponent<Pawn>()->buddy.Get(), b.LocalPawn()->gameObject());
  a.MakeCurrent();
  EXPECT_EQ(a.Object(id)->GetComponent<Pawn>()->buddy.Get(), a.Object(buddy));
}

TEST_F(ServerAndTwoClients, ClientRefusesMessagesMeantForTheServer) {
  a.MakeCurrent();
  uint32_t id = a.LocalPawn()->netId();
  // The id and the payload are valid, so the direction is all that is wrong. False means the
  // client gives up the connection.
  EXPECT_FALSE(a.Net().HandleClientMessage(CommandMessage(id, 0, Pawn::cmdPush, CallPayload(1.0f))));
  EXPECT_FALSE(a.Net().ClientActive()) << "a server that sends commands is dropped";
  EXPECT_EQ(server.Object(id)->GetComponent<Pawn>()->pushed, 0);
}

TEST_F(ServerAndTwoClients, CommandHandlerOutsideAServerOnlyLogs) {
  a.MakeCurrent();
  Pawn* own = a.LocalPawn();
  Bytes payload = CallPayload(1.0f);
  NetworkReader r(payload);
  // Calls the registered handler directly on a client's copy, past SendCommand and the network, so
  // it is the handler's own check for a server that has to stop it.
  RemoteCalls::Find(Pawn::cmdPush)->invoke(*own, r);
  EXPECT_EQ(own->pushed, 0);
  EXPECT_TRUE(log.Has(LogLevel::Error, "Command CmdPush called on client."));
}

TEST_F(ServerAndTwoClients, TransformGlidesToTheServersPositionOnEveryClient) {
  uint32_t id = a.LocalPawn()->netId();
  server.MakeCurrent();
  ServerCopyOf(a)->transform()->SetPosition({-1, 1, 0});
  auto x = [id](NetWorld& w) { return w.Object(id)->transform()->position().x; };
  // The pawn starts at -2 and is sent to -1. The first movement b shows must still be short of
  // -1.1, which a jump straight to the target would fail; later both clients must come within 0.01
  // of -1.
  ASSERT_TRUE(RunUntil(all, [&] { return x(b) > -2; }));
  EXPECT_LT(x(b), -1.1f) << "a small move is smoothed, not jumped";
  ASSERT_TRUE(RunUntil(all, [&] { return std::fabs(x(a) + 1) < 0.01f && std::fabs(x(b) + 1) < 0.01f; }));
}

TEST_F(ServerAndTwoClients, OwnersWalkFlagReachesTheOtherClient) {
  uint32_t id = a.LocalPawn()->netId();
  // Set on the owner's client, not on the server: this state flows from the owner to the server
  // and from there to the other client.
  a.LocalPawn()->GetComponent<Animator>()->SetBool("walk", true);
  ASSERT_TRUE(RunUntil(all, [&] { return b.Object(id)->GetComponent<Animator>()->GetBool("walk"); }));
  EXPECT_TRUE(server.Object(id)->GetComponent<Animator>()->GetBool("walk"));
}

TEST_F(ServerAndTwoClients, LeavingClientsPlayerGoesEverywhere) {
  uint32_t id = b.LocalPawn()->netId();
  b.MakeCurrent();
  b.Net().Stop();
  // b has stopped, so only the two remaining worlds are stepped.
  ASSERT_TRUE(RunUntil({&server, &a}, [&] { return server.Object(id) == nullptr && a.Object(id) == nullptr; }));
  EXPECT_EQ(server.Net().ConnectionCount(), 1);
}

struct BadMessage {
  const char* name;
  // Gets the net id of the sender's own pawn, so a case that uses it cannot be refused for lack of
  // ownership.
  std::function<Bytes(uint32_t netId)> make;
};

class BadMessageTest : public ServerAndTwoClients, public ::testing::WithParamInterface<BadMessage> {};

TEST_P(BadMessageTest, DisconnectsItsSender) {
  uint32_t id = b.LocalPawn()->netId();
  server.MakeCurrent();
  // False means the sender is cut off. The connection count falls from 2 to 1 within this call,
  // before any frame runs.
  EXPECT_FALSE(server.Net().HandleServerMessage(ConnectionOf(b), GetParam().make(id)));
  EXPECT_EQ(server.Net().ConnectionCount(), 1);
  EXPECT_EQ(ServerCopyOf(a)->pushed, 0);
  // The sender's player leaves the other client's world too, and the sender hears of it.
  ASSERT_TRUE(RunUntil(all, [&] { return a.Object(id) == nullptr && !b.Net().ClientActive(); }));
  EXPECT_NE(ServerCopyOf(a), nullptr) << "the other client stays";
}

// Has the right length for a float, four bytes, so the value is the sole reason to refuse it.
Bytes NonFinitePayload() {
  NetworkWriter w;
  w.WriteUInt32(0x7fc00000);  // NaN
  return w.Bytes();
}

// A push takes one float of four bytes, so one byte of payload is too short and five are too long.
// The oversized case has a payload of kMaxMessageSize bytes, which the header then pushes past the
// limit. The clients became ready during SetUp, so one more Ready is the second.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadMessageTest,
    ::testing::Values(
        BadMessage{"UnknownKind", [](uint32_t) { return Bytes{0x63}; }},
        BadMessage{"UnknownCallId", [](uint32_t id) { return CommandMessage(id, 0, 0xffff, {}); }},
        BadMessage{"RemoteCallIdAsCommand", [](uint32_t id) { return CommandMessage(id, 0, Pawn::rpcBeep, {}); }},
        BadMessage{"Truncated",
                   [](uint32_t id) {
                     Bytes m = CommandMessage(id, 0, Pawn::cmdPush, CallPayload(1.0f));
                     // The last byte is cut from the finished message, so it ends before the
                     // payload it announced.
                     m.pop_back();
                     return m;
                   }},
        BadMessage{"PayloadTooShortForItsArguments", [](uint32_t id) { return CommandMessage(id, 0, Pawn::cmdPush, {0x00}); }},
        BadMessage{"PayloadLongerThanItsArguments",
                   [](uint32_t id) { return CommandMessage(id, 0, Pawn::cmdPush, {0, 0, 0, 0, 0}); }},
        BadMessage{"Oversized",
                   [](uint32_t id) { return CommandMessage(id, 0, Pawn::cmdPush, Bytes(kMaxMessageSize, 0)); }},
        BadMessage{"MalformedVarint", [](uint32_t) { return Bytes{static_cast<uint8_t>(MessageKind::Command), 0x80, 0x00}; }},
        BadMessage{"NonFiniteFloat", [](uint32_t id) { return CommandMessage(id, 0, Pawn::cmdPush, NonFinitePayload()); }},
        BadMessage{"ComponentIndexOutOfRange", [](uint32_t id) { return CommandMessage(id, 9, Pawn::cmdPush, CallPayload(1.0f)); }},
        BadMessage{"CallOnTheWrongComponent",
                   [](uint32_t id) {
                     // Component 1 is the network transform, which has no such command.
                     return CommandMessage(id, 1, Pawn::cmdPush, CallPayload(1.0f));
                   }},
        BadMessage{"ReadyTwice", [](uint32_t) { return Bytes{static_cast<uint8_t>(MessageKind::Ready)}; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The server's copies beep from OnStartServer, in the frame they spawn, so the remote call follows
// the spawn as closely as it can. A client's copy must have run Start before RpcBeep; otherwise
// beepedBeforeStart turns true and stays so.
TEST(SpawnedCopies, StartBeforeTheirFirstRemoteCall) {
  Log::SetStderr(false);
  NetWorld server, client;
  Pawn::beepOnServerStart = true;
  server.MakeCurrent();
  ASSERT_TRUE(server.Net().StartServer(0));
  server.Frame();
  client.MakeCurrent();
  ASSERT_TRUE(client.Net().StartClient("127.0.0.1", server.Net().ServerPort()));
  bool spawned = RunUntil({&server, &client}, [&] { return client.LocalPawn() && client.LocalPawn()->beeps == 1; });
  // The flag is static and shared by every pawn in the process. It is reset before the assertion,
  // which would leave the test early and let the flag leak into later ones.
  Pawn::beepOnServerStart = false;
  ASSERT_TRUE(spawned);
  EXPECT_FALSE(client.LocalPawn()->beepedBeforeStart);
}

class HostAndClient : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    host.MakeCurrent();
    ASSERT_TRUE(host.Net().StartHost(0));
    host.Frame();
    client.MakeCurrent();
    ASSERT_TRUE(client.Net().StartClient("127.0.0.1", host.Net().ServerPort()));
    // The host plays too, so two pawns are expected on each side with just one remote client.
    ASSERT_TRUE(RunUntil(all, [&] { return host.Pawns().size() == 2 && client.Pawns().size() == 2; }));
  }
  LogCapture log;
  NetWorld host, client;
  std::vector<NetWorld*> all{&host, &client};
};

TEST_F(HostAndClient, HostsOwnPlayerIsOneCopyThatIsServerAndLocal) {
  host.MakeCurrent();
  Pawn* own = host.LocalPawn();
  ASSERT_NE(own, nullptr);
  EXPECT_TRUE(own->isServer());
  EXPECT_TRUE(own->isClient());
  EXPECT_EQ(own->serverStarts, 1);
  EXPECT_EQ(own->localStarts, 1);
}

TEST_F(HostAndClient, HostsCommandRunsAtOnceWithoutAMessage) {
  host.MakeCurrent();
  // No frame runs between the call and the checks, so the command must run inside Push, and an
  // unchanged byte count shows that nothing was sent for it.
  uint64_t before = host.Net().ServerBytesSent();
  host.LocalPawn()->Push(2.0f);
  EXPECT_EQ(host.LocalPawn()->pushed, 2.0f);
  EXPECT_EQ(host.Net().ServerBytesSent(), before);
}

TEST_F(HostAndClient, HostsRemoteCallRunsOnItsOwnClientSideAndGoesOut) {
  host.MakeCurrent();
  Pawn* own = host.LocalPawn();
  own->Beep();
  // The host's own copy beeps inside the call; the remote client's copy needs frames for the
  // message to arrive.
  EXPECT_EQ(own->beeps, 1);
  uint32_t id = own->netId();
  ASSERT_TRUE(RunUntil(all, [&] { return client.Object(id)->GetComponent<Pawn>()->beeps == 1; }));
}

}  // namespace
}  // namespace engine::test
