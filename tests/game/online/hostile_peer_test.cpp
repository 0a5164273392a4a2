// A host and a real joining client of the shipped online scene, with a hostile peer on the
// transport beside them (as a client of the host, or as a fake host for the client), over UDP on
// 127.0.0.1. Whatever the hostile peer sends, the host keeps serving, a real player still joins
// and plays, the log says what happened a few times at most, and saved lives change only by
// real deaths.

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/log.h"
#include "engine/net/network_transform.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/online/network_player_controller.h"
#include "tests/game/online/coop_fixture.h"
#include "tests/support/hostile_peer.h"

namespace game::test {
namespace {

using engine::LogLevel;
using test_support::Bytes;
using test_support::HostilePeer;
using test_support::OnlinePlayer;

// A NaN given as raw bits, so that exactly this pattern goes into the message.
constexpr uint32_t kFloatNaN = 0x7fc00000;

// Counts lines, not occurrences: each line adds one at most, even if the fragment appears in it
// twice.
int CountContaining(engine::LogCapture& log, const std::string& fragment) {
  int n = 0;
  for (const std::string& line : log.Lines()) n += line.find(fragment) != std::string::npos;
  return n;
}

// The tests choose the roles: the hostile peer either joins the real host beside the real client,
// or acts as the host that the real client connects to.
class HostilePeerTest : public CoopTest {
 protected:
  // The limits are small so that tests can reach them quickly: 100 spawns exceed 8 objects, and
  // silent peers are dropped after half a second. Host and client take the same settings, so both
  // know the same scenes and player.
  static engine::NetworkConfig Settings(const std::string& player = "online_player") {
    engine::NetworkConfig c = Config(player);
    c.offlineScene = "MainMenu";
    c.maxConnections = 3;
    c.readyTimeout = 0.5;
    c.maxSpawnedObjects = 8;
    return c;
  }
  void Host(const std::string& player = "online_player") {
    host.MakeCurrent();
    host.Net().Configure(Settings(player));
    // Port 0 lets the system choose a free port, which the peers then read from ServerPort().
    ASSERT_TRUE(host.Net().StartHost(0));
    host.Step();
  }
  /// Runs the host, the real client and the hostile peer until `done`.
  bool Until(const std::function<bool()>& done, int rounds = 2000) {
    // The hostile peer has no engine to step it, so it is polled in the condition, before the
    // test's own check; it makes progress only while something waits or polls it explicitly.
    return RunUntil({&host, &client}, [&] {
      hostile.Poll();
      return done();
    }, rounds);
  }
  /// The hostile peer joins the host, says it is ready and learns the id of its own player.
  void HostileJoins() {
    // The order is that of a real join: the host names the scene, the peer answers that it is
    // ready, and only then does it get a player. The id is left in hostile.ownId, since a function
    // using ASSERT must return void.
    ASSERT_TRUE(hostile.Join(host.Net().ServerPort()));
    ASSERT_TRUE(Until([&] { return hostile.sawScene; }));
    hostile.Send(test_support::Ready());
    ASSERT_TRUE(Until([&] { return hostile.ownId.has_value(); }));
  }
  // Null when the host has no object with this id, and also when the object carries another
  // controller, as with the simple player.
  PlayerMovementOnline* HostCopy(uint32_t netId) {
    engine::GameObject* o = Copy(host, netId);
    return o ? o->GetComponent<PlayerMovementOnline>() : nullptr;
  }
  /// A real player joins after whatever happened, and one death of it costs one life everywhere.
  void RealPlayerJoinsAndDiesOnce() {
    client.MakeCurrent();
    client.Net().Configure(Settings());
    ASSERT_TRUE(client.Net().StartClient("127.0.0.1", host.Net().ServerPort()));
    // At least two, not exactly two, because other players may still be present when the real one
    // joins.
    ASSERT_TRUE(Until([&] { return Local(client) != nullptr && Players(client).size() >= 2; }));
    // Compared with the counts found here, because earlier steps may have cost lives: after the
    // death flood the host starts at 49 and must end at 48, while the client goes from 50 to 49.
    int hostBefore = Lives(host), clientBefore = Lives(client);
    TouchSpike(client, Local(client));
    ASSERT_TRUE(Until([&] { return Lives(host) == hostBefore - 1 && Lives(client) == clientBefore - 1; }));
    // Further frames after the counts are right, so that a second loss for the same death would
    // show.
    RunFrames({&host, &client}, 30);
    EXPECT_EQ(Lives(host), hostBefore - 1);
    EXPECT_EQ(Lives(client), clientBefore - 1);
    host.MakeCurrent();
    for (PlayerMovementOnline* p : Players(host)) {
      engine::Vector3 at = p->transform()->position();
      EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << "every player where the game can use it";
    }
  }

  GameHarness host{OnDisk()};
  GameHarness client{OnDisk()};
  HostilePeer hostile;
};

/// What a hostile client does once it has joined, and what the host's log must say about it
/// (at least once, at most `most` times; nothing to say when it is empty).
struct HostileClientCase {
  const char* name;
  // Receives the net ids of the hostile peer's own player and of the host's player, so that a case
  // can aim at an object it owns or at one it does not.
  std::function<void(HostilePeer&, uint32_t own, uint32_t hostPlayer)> act;
  // Matched as a part of a line. When it is empty, both the wait for the line and the limit on its
  // count are skipped.
  const char* logged;
  int most;
  // Checked in both directions: a peer that should stay connected must not be dropped either.
  bool disconnected;
};

class HostileClient : public HostilePeerTest, public ::testing::WithParamInterface<HostileClientCase> {};

// The case acts right after a normal join. The host is then checked for its log, its connections
// and its lives, and finally a real player must still be able to join and die once with the usual
// cost.
TEST_P(HostileClient, HostKeepsServingAndOnlyRealDeathsCostLives) {
  const HostileClientCase& c = GetParam();
  Host();
  HostileJoins();
  uint32_t own = *hostile.ownId;
  uint32_t hostPlayer = Local(host)->netId();
  c.act(hostile, own, hostPlayer);
  // The line is awaited first, so that the later upper limit is checked after the host has really
  // handled the message.
  if (*c.logged) {
    ASSERT_TRUE(Until([&] { return CountContaining(host.Log(), c.logged) > 0; })) << c.logged;
  }
  if (c.disconnected) {
    ASSERT_TRUE(Until([&] { return hostile.disconnected; }));
    EXPECT_EQ(host.Net().ConnectionCount(), 1) << "only the host's own client is left";
  }
  RunFrames({&host}, 60);  // well past the log's interval
  hostile.Poll();
  EXPECT_EQ(hostile.disconnected, c.disconnected);
  if (*c.logged) {
    EXPECT_LE(CountContaining(host.Log(), c.logged), c.most) << c.logged;
  }
  EXPECT_EQ(Lives(host), 50) << "no death happened";
  hostile.Close();
  // The hostile peer is closed first, so the real player joins a host that has already been
  // through the case.
  RealPlayerJoinsAndDiesOnce();
  EXPECT_TRUE(host.Net().ServerActive());
}

// The first three cases are well-formed messages, which the host limits or ignores while keeping
// the connection. The remaining ones break the message format or name a call that does not fit,
// and each costs the sender its connection with a single line in the log.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileClient,
    ::testing::Values(
        HostileClientCase{"HugeFiniteMove",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            // 3e38 is still below the largest float, about 3.4e38, so the message
                            // is not refused as non-finite; the value has to be held back where
                            // the input is used.
                            p.Send(test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                                         engine::CallPayload(3e38f, false)));
                            p.Send(test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                                         engine::CallPayload(-3e38f, true)));
                          },
                          "", 0, false},
        HostileClientCase{"CommandFloodForAnotherPlayersObject",
                          [](HostilePeer& p, uint32_t, uint32_t hostPlayer) {
                            // The object belongs to the host's player. Each of the 3000 commands
                            // is refused without dropping the peer, so it is the log's burst limit
                            // that keeps the lines few.
                            p.Flood(test_support::Command(hostPlayer, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                                          engine::CallPayload(1.0f, false)),
                                    3000);
                          },
                          "which does not own object", engine::PeerLog::kBurst, false},
        HostileClientCase{"ResizeItsOwnCharacter",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            uint16_t sync = engine::MessageIdFromSignature(
                                "System.Void NetworkTransform::CmdSyncOwnerState(engine.Vector3,System.Boolean)");
                            // A scale of 1000 is an acceptable vector, so nothing is logged or
                            // closed; OwnerTurnsButDoesNotResizeItsCharacter checks what becomes
                            // of it.
                            p.Send(test_support::Command(own, OnlinePlayer::kTransform, sync,
                                                         engine::CallPayload(engine::Vector3{1000, 1000, 1}, false)));
                          },
                          "", 0, false},
        HostileClientCase{"OversizedMessage",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            // The header adds some bytes to the 5000 of the payload, so the
                            // expected text stops after the first digit of the size.
                            p.Send(test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                                         Bytes(5000, 0)));
                          },
                          "sent a bad message (message of 5", 1, true},
        HostileClientCase{"MessageJustOverTheLimit",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            // The payload alone fills the limit, so the header in front of it is
                            // what takes the message over.
                            p.Send(test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                                         Bytes(engine::kMaxMessageSize, 0)));
                          },
                          "sent a bad message (message of 12", 1, true},
        HostileClientCase{"Truncated",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            Bytes m = test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                                            engine::CallPayload(1.0f, false));
                            // With the last byte gone, the arguments end before the call has read
                            // all of them.
                            m.pop_back();
                            p.Send(m);
                          },
                          "sent a bad message", 1, true},
        HostileClientCase{"PaddedVarint",
                          [](HostilePeer& p, uint32_t, uint32_t) {
                            // In the usual coding of seven bits per byte, these three bytes mean
                            // 2, which fits in the single byte 0x02. The reader must refuse the
                            // longer spelling of the same number.
                            p.Send({static_cast<uint8_t>(engine::MessageKind::Command), 0x82, 0x80, 0x00});
                          },
                          "sent a bad message", 1, true},
        HostileClientCase{"NonFiniteMove",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            p.Send(test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                                         test_support::FloatBits(kFloatNaN)));
                          },
                          "sent a bad message (non-finite float)", 1, true},
        HostileClientCase{"UnknownCallId",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            p.Send(test_support::Command(own, OnlinePlayer::kController, 0xfffe));
                          },
                          "sent a bad message (unknown command id", 1, true},
        HostileClientCase{"CallOnTheWrongComponent",
                          [](HostilePeer& p, uint32_t own, uint32_t) {
                            // The call id is a registered one, but the message addresses the
                            // transform component, to which the call does not belong.
                            p.Send(test_support::Command(own, OnlinePlayer::kTransform, OnlinePlayer::kCmdReportDeath));
                          },
                          "sent a bad message (call", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The death flood's line is the game-over line, which must not appear: check it apart.
TEST_F(HostilePeerTest, DeathFloodCostsOneLifeAndNoGameOver) {
  // The join comes first because a death report must come from the owner of the player it names.
  Host();
  HostileJoins();
  hostile.Flood(test_support::Command(*hostile.ownId, OnlinePlayer::kController, OnlinePlayer::kCmdReportDeath), 2000);
  ASSERT_TRUE(Until([&] { return Lives(host) == 49; }));
  // Runs on well past the guard, so that reports still waiting from the flood would cost a second
  // life here if they were counted.
  RunFrames({&host}, 60);
  hostile.Poll();
  EXPECT_EQ(Lives(host), 49) << "a flood of reports is one death";
  // One reset (two if the flood outlasted the guard), each a remote call for each of the two players.
  EXPECT_LE(hostile.remoteCalls, 4) << "the server does not reset again while the pair is put back";
  hostile.Close();
  RealPlayerJoinsAndDiesOnce();
}

TEST_F(HostilePeerTest, HugeMoveIsHeldToTheFastestRealInput) {
  Host();
  HostileJoins();
  PlayerMovementOnline* target = HostCopy(*hostile.ownId);
  // Checked before the body is fetched through it; the host must hold its own copy of the hostile
  // peer's player.
  ASSERT_NE(target, nullptr);
  hostile.Send(test_support::Command(*hostile.ownId, OnlinePlayer::kController, OnlinePlayer::kCmdMove,
                                     engine::CallPayload(3e38f, false)));
  auto* body = target->GetComponent<engine::Rigidbody2D>();
  // Stops at the first velocity that is not zero, so even the first step after the command must
  // already use the limited input.
  ASSERT_TRUE(Until([&] { return body->velocity().x != 0; }));
  // The limit applies to the input before it is multiplied by the speed. Unlimited, 3e38 times any
  // speed above about 1.14 would overflow a float to infinity.
  EXPECT_FLOAT_EQ(body->velocity().x, target->moveSpeed * PlayerMovementOnline::kMaxInput);
}

TEST_F(HostilePeerTest, HugeMoveOfTheSimpleControllerIsHeldToTheKeyboardsRange) {
  // This player carries NetworkPlayerController, whose CmdMove takes only the float, so its id is
  // derived from its own signature text.
  Host("online_player_simple");
  HostileJoins();
  auto* body = Copy(host, *hostile.ownId)->GetComponent<engine::Rigidbody2D>();
  uint16_t move = engine::MessageIdFromSignature("System.Void NetworkPlayerController::CmdMove(System.Single)");
  hostile.Send(test_support::Command(*hostile.ownId, OnlinePlayer::kController, move, engine::CallPayload(-3e38f)));
  ASSERT_TRUE(Until([&] { return body->velocity().x != 0; }));
  // The ground's friction takes a little of it within the step.
  float speed = Copy(host, *hostile.ownId)->GetComponent<NetworkPlayerController>()->moveSpeed;
  // Accepts a range because friction may already have slowed the body: with a speed of 4, for
  // example, anything from -4 up to just under -2 passes.
  EXPECT_GE(body->velocity().x, -speed);
  EXPECT_LT(body->velocity().x, -0.5f * speed);
}

TEST_F(HostilePeerTest, OwnerTurnsButDoesNotResizeItsCharacter) {
  Host();
  HostileJoins();
  engine::Transform* t = Copy(host, *hostile.ownId)->transform();
  uint16_t sync = engine::MessageIdFromSignature(
      "System.Void NetworkTransform::CmdSyncOwnerState(engine.Vector3,System.Boolean)");
  hostile.Send(test_support::Command(*hostile.ownId, OnlinePlayer::kTransform, sync,
                                     engine::CallPayload(engine::Vector3{-1000, 1000, 1}, true)));
  // The sign of x is the part of the request that must come through, so its change shows that the
  // message has been applied.
  ASSERT_TRUE(Until([&] { return t->localScale().x < 0; }));
  // Only the sign is taken from the owner: -1000 becomes -1, and the 1000 asked for in y leaves
  // the height at 1.
  EXPECT_EQ(t->localScale(), (engine::Vector3{-1, 1, 1}));
}

TEST_F(HostilePeerTest, BodyThatLeavesThePlayableRangeIsPutBackNotSent) {
  Host();
  HostileJoins();
  host.MakeCurrent();
  PlayerMovementOnline* own = Local(host);
  // Lets the character come to rest first, so that the position noted next is a fair one to
  // compare with.
  RunFrames({&host}, 5);
  engine::Vector3 before = own->transform()->position();
  // Its controller sets the horizontal velocity every step; the vertical one stays as it is.
  own->GetComponent<engine::Rigidbody2D>()->SetVelocity({0, std::nanf("")});
  ASSERT_TRUE(Until([&] { return host.Log().Contains("left the range the game can use"); }));
  RunFrames({&host}, 10);
  hostile.Poll();
  // The hostile peer is an ordinary client in this test: it is there to receive what the host
  // sends while the body is broken.
  EXPECT_FALSE(hostile.disconnected) << "nothing non-finite reached the other side";
  engine::Vector3 at = own->transform()->position();
  EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
  // The body is put back near where it stood, not at some fixed point such as the origin.
  EXPECT_NEAR(at.x, before.x, 0.5f);
  // Once per player: the rope carries the broken state to the partner too.
  EXPECT_LE(CountContaining(host.Log(), "left the range the game can use"), 2);
}

TEST_F(HostilePeerTest, IdlePeersAreDroppedAndAJoinerMeanwhileHearsTheHostIsFull) {
  Host();
  HostilePeer idle[3];
  // These peers join but never say they are ready, so each holds a connection without getting a
  // player.
  for (HostilePeer& p : idle) ASSERT_TRUE(p.Join(host.Net().ServerPort()));
  // Until polls only the fixture's hostile peer, so each wait below has to poll these three as
  // well.
  auto pollIdle = [&] {
    for (HostilePeer& p : idle) p.Poll();
  };
  ASSERT_TRUE(Until([&] {
    pollIdle();
    // Four is the host's own client plus the three that maxConnections allows, so the next joiner
    // finds no room.
    return host.Net().ConnectionCount() == 4;
  }));
  client.MakeCurrent();
  client.Net().Configure(Settings());
  // The client starts from the menu, so that being turned away has a scene to return to.
  ASSERT_TRUE(client.Boot("MainMenu"));
  // This has to happen before the half second given to the idle peers is over, or a place would
  // already be free.
  ASSERT_TRUE(client.Net().StartClient("127.0.0.1", host.Net().ServerPort()));
  ASSERT_TRUE(Until([&] {
    pollIdle();
    return !client.Net().ClientActive();
  }));
  EXPECT_TRUE(client.Log().Has(LogLevel::Warning, "Disconnected: the host is full"));
  EXPECT_EQ(client.Engine().ActiveSceneName(), "MainMenu");
  ASSERT_TRUE(Until([&] {
    pollIdle();
    // Back to the host's own client alone, once each idle peer has used up its time.
    return host.Net().ConnectionCount() == 1;
  }));
  EXPECT_EQ(CountContaining(host.Log(), "was not ready within 0.5 s; its connection is closed"), 3);
  for (HostilePeer& p : idle) EXPECT_TRUE(p.disconnected);
  // Shows that the closed connections really gave their places back.
  RealPlayerJoinsAndDiesOnce();
}

/// What a fake host sends a real client once it has said it is ready, and how the client leaves.
struct FakeHostCase {
  const char* name;
  // Runs once the client has reported ready, so what it sends arrives in the online scene.
  std::function<void(HostilePeer&)> act;
  /// The client's one line, or empty when the client stays.
  const char* leaves;
};

class FakeHost : public HostilePeerTest, public ::testing::WithParamInterface<FakeHostCase> {};

// The hostile peer plays the host through the usual opening, connection, scene and ready, and then
// sends the case's messages. The client has to close the connection by itself and return to the
// menu with its lives kept.
TEST_P(FakeHost, ClientLeavesWithOneLineAndKeepsItsLives) {
  const FakeHostCase& c = GetParam();
  // Gives the client a known count, against which the final check is made.
  SeedLives(client, 50);
  ASSERT_TRUE(hostile.Host());
  client.MakeCurrent();
  client.Net().Configure(Settings());
  ASSERT_TRUE(client.Boot("MainMenu"));
  ASSERT_TRUE(client.Net().StartClient("127.0.0.1", hostile.Port()));
  ASSERT_TRUE(RunUntil({&client}, [&] {
    hostile.Poll();
    return hostile.connected;
  }));
  hostile.Send(test_support::Scene("Online"));
  ASSERT_TRUE(RunUntil({&client}, [&] {
    hostile.Poll();
    return hostile.sawReady;
  }));
  c.act(hostile);
  // The result is kept instead of asserted, because a case with an empty text expects the client
  // to stay; the 300 rounds limit the wait for such a case.
  bool left = RunUntil({&client}, [&] {
    hostile.Poll();
    return !client.Net().ClientActive();
  }, 300);
  RunFrames({&client}, 10);
  if (*c.leaves) {
    ASSERT_TRUE(left);
    // Compared as a whole line and counted, so a flood that repeats the same offence must still
    // produce a single warning.
    EXPECT_EQ(client.Log().Count(LogLevel::Warning, std::string("Disconnected: ") + c.leaves), 1);
    EXPECT_EQ(client.Engine().ActiveSceneName(), "MainMenu");
  }
  EXPECT_LE(CountContaining(client.Log(), "=== LOCAL PLAYER ==="), 1);
  EXPECT_GE(Lives(client), 49) << "at most the one death a host may announce";
}

// Object 1 is the player that the fake host has spawned as the client's own, so the call reaches
// the copy that counts this device's lives.
Bytes RespawnOfPlayer1() { return test_support::Rpc(1, OnlinePlayer::kController, OnlinePlayer::kRpcExecuteRespawn); }

INSTANTIATE_TEST_SUITE_P(
    Cases, FakeHost,
    ::testing::Values(
        FakeHostCase{"SpawnFlood",
                     [](HostilePeer& p) {
                       // With a limit of 8 the ninth spawn is already too many; the rest reach a
                       // client that is leaving and must not add further warnings.
                       for (uint32_t id = 1; id <= 100; ++id) p.Send(test_support::SpawnPlayer(id, false));
                     },
                     "the server spawned more than 8 objects"},
        FakeHostCase{"SecondLocalPlayer",
                     [](HostilePeer& p) {
                       // The ids differ, so the second message is no repeat: what the client
                       // refuses is a second object marked as its own.
                       p.Send(test_support::SpawnPlayer(1, true));
                       p.Send(test_support::SpawnPlayer(2, true));
                     },
                     "the server gave this client a second player of its own"},
        FakeHostCase{"SpawnFarOutside",
                     [](HostilePeer& p) { p.Send(test_support::SpawnPlayer(1, true, {3e38f, 0, 0})); },
                     "the server sent a bad message (vector beyond 100000.000000)"},
        FakeHostCase{"OversizedMessage", [](HostilePeer& p) { p.Send(Bytes(5000, 2)); },
                     "the server sent a bad message (message of 5000 bytes)"},
        FakeHostCase{"AnotherScene", [](HostilePeer& p) { p.Send(test_support::Scene("MainMenu")); },
                     "the server sent a bad message (scene 'MainMenu')"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostilePeerTest, RespawnFloodFromAFakeHostCostsOneLife) {
  ASSERT_TRUE(hostile.Host());
  client.MakeCurrent();
  client.Net().Configure(Settings());
  ASSERT_TRUE(client.Net().StartClient("127.0.0.1", hostile.Port()));
  auto until = [&](const std::function<bool()>& done) {
    return RunUntil({&client}, [&] {
      hostile.Poll();
      return done();
    });
  };
  ASSERT_TRUE(until([&] { return hostile.connected; }));
  hostile.Send(test_support::Scene("Online"));
  ASSERT_TRUE(until([&] { return hostile.sawReady; }));
  hostile.Send(test_support::SpawnPlayer(1, true));
  ASSERT_TRUE(until([&] { return Local(client) != nullptr; }));
  // The calls are valid ones from the client's own server, so they are not refused; the respawn
  // guard is what makes 5000 of them a single death.
  hostile.Flood(RespawnOfPlayer1(), 5000);
  ASSERT_TRUE(until([&] { return Lives(client) == 49; }));
  // Long enough to use up what is left of the flood and to pass the guard, which the next respawn
  // relies on.
  RunFrames({&client}, 40);
  EXPECT_EQ(Lives(client), 49);
  // A later respawn, past the guard, is another death.
  hostile.Send(RespawnOfPlayer1());
  ASSERT_TRUE(until([&] { return Lives(client) == 48; }));
}

TEST_F(HostilePeerTest, HostThatLeftTheOnlineSceneMakesNoPlayerInTheMenu) {
  Host();
  host.MakeCurrent();
  // Leaving the scene does not stop the server, so a peer can still connect to it and is still
  // told a scene.
  Local(host)->ExitToMenu();
  ASSERT_TRUE(RunUntil({&host}, [&] { return host.Engine().ActiveSceneName() == "MainMenu"; }));
  ASSERT_TRUE(hostile.Join(host.Net().ServerPort()));
  ASSERT_TRUE(Until([&] { return hostile.sawScene; }));
  hostile.Send(test_support::Ready());
  // The log line is awaited first; checking for an empty list right after the message was sent
  // would pass before the host had read it.
  ASSERT_TRUE(Until([&] { return host.Log().Contains("no player for it outside the online scene"); }));
  EXPECT_TRUE(Players(host).empty());
}

TEST_F(HostilePeerTest, SpawnAfterTheExitToTheMenuMakesNoCopyThere) {
  Host();
  // Puts a real, working player on the client, so that what follows tests the exit and not an
  // unfinished join.
  RealPlayerJoinsAndDiesOnce();
  client.MakeCurrent();
  Local(client)->ExitToMenu();
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return client.Engine().ActiveSceneName() == "MainMenu"; }));
  ASSERT_TRUE(client.Net().ClientConnected()) << "the exit leaves the connection open";
  engine::GameObject* panel = engine::GameObject::Find("GameOverPanel");
  // The menu may or may not have such a panel, so a missing one and an inactive one count as the
  // same state, and only a change from it fails the test.
  bool panelShown = panel && panel->activeSelf();
  HostileJoins();  // the host spawns a player for it, and tells the client
  // The spawn message must not have a visible effect, so there is nothing to wait for and a fixed
  // number of frames lets it arrive.
  RunFrames({&host, &client}, 20);
  client.MakeCurrent();
  EXPECT_TRUE(Players(client).empty()) << "no player copy runs in the menu";
  panel = engine::GameObject::Find("GameOverPanel");
  EXPECT_EQ(panel && panel->activeSelf(), panelShown) << "the menu's own panel is left alone";
}

}  // namespace
}  // namespace game::test
