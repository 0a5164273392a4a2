// The co-op controller, the rope and the shared deaths, with a host and clients in one process.

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "game/level/camera_follow.h"
#include "game/online/coop_hud.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "game/core/single_instance.h"
#include "game/services/ad_mob_manager.h"
#include "tests/game/online/coop_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;

// The ids are written out as literals instead of being computed from the texts, so a change to a
// signature, or to the way ids are derived from it, fails here even when both ends of a connection
// would still agree with each other.
TEST(CoopMessages, AreRegisteredUnderTheirSignatureTexts) {
  GameHarness h;
  struct Case {
    const char* text;
    uint16_t id;
  };
  for (const Case& c : {Case{"System.Void PlayerMovementOnline::CmdMove(System.Single,System.Boolean)", 2039},
                        Case{"System.Void PlayerMovementOnline::CmdReportDeath()", 19075},
                        Case{"System.Void PlayerMovementOnline::RpcExecuteRespawn()", 55748},
                        Case{"System.Void NetworkPlayerController::CmdMove(System.Single)", 47115},
                        Case{"System.Void NetworkPlayerController::CmdJump()", 15369}}) {
    const engine::RemoteCall* call = engine::RemoteCalls::Find(c.id);
    // Fatal, because the next line dereferences the pointer; the streamed text tells which of the
    // cases was not found.
    ASSERT_NE(call, nullptr) << c.text;
    EXPECT_EQ(call->signature, c.text);
  }
}

// Each test starts with two players, seen from both sides. Host and client share one process, and
// static lookups such as GameObject::Find take no harness argument, which is why the tests call
// MakeCurrent on the side they mean to inspect first.
class HostAndClient : public CoopTest {
 protected:
  void SetUp() override {
    Serve(host);
    Join(client, host);
    // Both sides are waited for, since the client's copies arrive by message. A fatal failure in
    // SetUp keeps the test body from running, so the tests may index two players without checking
    // the size again.
    ASSERT_TRUE(RunUntil({&host, &client}, [&] { return Players(host).size() == 2 && Players(client).size() == 2; }));
    RunFrames({&host, &client}, 5);
  }
  // A player has the same net id on every device, so the id read on the client finds the matching
  // but separate object in the host's engine.
  PlayerMovementOnline* HostCopyOfClientsPlayer() {
    return Copy(host, Local(client)->netId())->GetComponent<PlayerMovementOnline>();
  }

  // Members are destroyed in reverse order of declaration, so the client is torn down while the
  // host still exists.
  GameHarness host{OnDisk()};
  GameHarness client{OnDisk()};
};

TEST_F(HostAndClient, EachDeviceDrivesItsOwnCharacterAndTintsTheOther) {
  for (GameHarness* h : {&host, &client}) {
    auto players = Players(*h);
    ASSERT_EQ(players.size(), 2u);
    PlayerMovementOnline* own = Local(*h);
    ASSERT_NE(own, nullptr);
    auto* camera = engine::Camera::main()->GetComponent<CameraFollow>();
    EXPECT_EQ(camera->playerTransform.Get(), own->transform());
    for (PlayerMovementOnline* p : players) {
      engine::Color c = p->GetComponent<engine::SpriteRenderer>()->color();
      // One equality checks both directions: a red own character fails, and so does another
      // player's copy that is not red.
      EXPECT_EQ(c == engine::Color(1, 0, 0, 1), p != own);
    }
  }
  EXPECT_TRUE(host.Log().Contains("=== SERVER PLAYER === 1"));
  EXPECT_TRUE(host.Log().Contains("=== LOCAL PLAYER === 1"));
}

// Follows one key press all the way round: the client reads it, the host's copy gets the velocity,
// and the resulting position comes back to the client's own character.
TEST_F(HostAndClient, ClientsInputMovesItsCharacterThroughTheServer) {
  auto* server = HostCopyOfClientsPlayer();
  float start = server->transform()->position().x;
  client.KeyDown(engine::KeyCode::D);
  RunFrames({&host, &client}, 3);
  // Exact comparison works because the controller sets the horizontal velocity instead of building
  // it up by forces.
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return server->GetComponent<engine::Rigidbody2D>()->velocity().x == 2; }));
  RunFrames({&host, &client}, 10);
  // Both distances are loose lower bounds. The client's copy trails the host's, so it is asked for
  // 0.1 where the host must have covered 0.2.
  EXPECT_GT(server->transform()->position().x, start + 0.2f);
  // The client's copy follows the server's, and its own walk flag reaches the host.
  EXPECT_GT(Local(client)->transform()->position().x, start + 0.1f);
  EXPECT_TRUE(server->GetComponent<engine::Animator>()->GetBool("walk"));
  client.KeyUp(engine::KeyCode::D);
  client.KeyDown(engine::KeyCode::A);
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return server->GetComponent<engine::Rigidbody2D>()->velocity().x == -2; }));
  // Facing left is a half turn about y, not a negative scale. The angle between the rotations is
  // compared because turns of 180 and -180 degrees are the same orientation with different stored
  // numbers.
  EXPECT_LT(engine::Quaternion::Angle(server->transform()->localRotation(), engine::Quaternion::Euler(0, -180, 0)), 0.01f);
}

// The client is never stepped after the key press, so no answer from it can be the cause of the
// velocity.
TEST_F(HostAndClient, HostsMovementRunsAtOnceWithoutAMessage) {
  PlayerMovementOnline* own = Local(host);
  host.KeyDown(engine::KeyCode::D);
  host.Step();  // the frame reads the key after its physics step
  host.Step();  // the next physics step sends it, and the host's own copy moves there and then
  EXPECT_EQ(own->GetComponent<engine::Rigidbody2D>()->velocity().x, 2);
}

// The two sides hold the rope differently: the host has a physics joint on the first player, while
// the client learns the partner through ConnectedPlayer and draws a line from it.
TEST_F(HostAndClient, FirstTwoPlayersAreTiedAndTheClientDrawsTheRope) {
  auto hostPlayers = Players(host);
  auto* joint = hostPlayers[0]->GetComponent<engine::DistanceJoint2D>();
  ASSERT_NE(joint, nullptr);
  EXPECT_EQ(joint->connectedBody.Get(), hostPlayers[1]->GetComponent<engine::Rigidbody2D>());
  // The joint acts only as an upper limit: players nearer than 2 units move freely, and it pulls
  // when they try to get further apart.
  EXPECT_TRUE(joint->maxDistanceOnly);
  EXPECT_EQ(joint->distance, 2.0f);
  // With automatic configuration on, the length would come from where the bodies happen to stand
  // and replace the fixed 2.
  EXPECT_FALSE(joint->autoConfigureDistance);
  EXPECT_TRUE(host.Log().Has(LogLevel::Info, "Rope connected on Server and synced to Clients!"));
  host.MakeCurrent();
  EXPECT_EQ(engine::GameObject::Find("Image_wait"), nullptr) << "the server hides its waiting image";

  auto clientPlayers = Players(client);
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return clientPlayers[0]->ConnectedPlayer() != nullptr; }));
  EXPECT_EQ(clientPlayers[0]->ConnectedPlayer(), clientPlayers[1]->gameObject()) << "resolves to the client's copy";
  EXPECT_EQ(clientPlayers[1]->ConnectedPlayer(), nullptr) << "one rope, from the first player";
  // The line is drawn by the client's own frames, so it needs some after the partner has become
  // known.
  RunFrames({&host, &client}, 2);
  auto* line = clientPlayers[0]->GetComponent<engine::LineRenderer>();
  EXPECT_TRUE(line->enabled());
  EXPECT_EQ(line->positionCount(), 15);
  EXPECT_FALSE(clientPlayers[1]->GetComponent<engine::LineRenderer>()->enabled());
}

// The drop grows evenly as the players come closer: 1.5 * (1 - distance / 2) gives 0 at distance
// 2, 0.75 at 1 and 1.5 at 0.
struct SagCase {
  const char* name;
  float distance;
  float middleDrop;
};

// The parameter comes in through WithParamInterface because the fixture is already a test class;
// TestWithParam would add a second test base.
class RopeSagTest : public HostAndClient, public ::testing::WithParamInterface<SagCase> {};

TEST_P(RopeSagTest, MiddlePointHangsBelowTheStraightLine) {
  auto players = Players(client);
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return players[0]->ConnectedPlayer() != nullptr; }));
  // Held still on the client, without the server's updates or gravity.
  for (PlayerMovementOnline* p : players) {
    p->GetComponent<engine::NetworkTransform>()->SetEnabled(false);
    p->GetComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
    p->GetComponent<engine::Rigidbody2D>()->SetVelocity({0, 0});
  }
  players[0]->transform()->SetPosition({0, 1, 0});
  players[1]->transform()->SetPosition({GetParam().distance, 1, 0});
  client.Step(2);
  auto* line = players[0]->GetComponent<engine::LineRenderer>();
  ASSERT_EQ(line->positionCount(), 15);
  // The ends stay on the bodies and only the points between them sag. With 15 points, index 7 is
  // the exact middle: for distance 1 it lies at x 0.5 and y 1 - 0.75 = 0.25.
  EXPECT_NEAR(line->GetPosition(0).y, 1, 1e-5);
  EXPECT_NEAR(line->GetPosition(14).x, GetParam().distance, 1e-5);
  EXPECT_NEAR(line->GetPosition(7).y, 1 - GetParam().middleDrop, 1e-5);
  EXPECT_NEAR(line->GetPosition(7).x, GetParam().distance / 2, 1e-5);
  // Drawn no lower than the lower pair of feet (0.45 under each body), whatever the sag.
  ASSERT_TRUE(line->floorY.has_value());
  // The limit is kept apart from the points, which are not clamped: in the case with distance 0
  // the middle point is at 1 - 1.5 = -0.5, well under the floor of 1 - 0.45 = 0.55.
  EXPECT_NEAR(*line->floorY, 0.55f, 1e-5);
  // Raising one player puts its feet at 1.05, but the floor follows the lower pair and so must
  // stay at 0.55.
  players[1]->transform()->SetPosition({GetParam().distance, 1.5f, 0});
  client.Step(1);
  EXPECT_NEAR(*line->floorY, 0.55f, 1e-5);
}

// The generated test names come from the struct, so each must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Distances, RopeSagTest,
                         ::testing::Values(SagCase{"Two", 2, 0}, SagCase{"One", 1, 0.75f}, SagCase{"Zero", 0, 1.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostAndClient, DeathOfTheOtherPlayerCostsALifeHereAndResetsBoth) {
  auto* server = HostCopyOfClientsPlayer();
  // Each player is moved half a unit off its start point, so that a reset shows in the position.
  // They stand 1 apart, within the rope's 2, so the joint does not drag them meanwhile.
  Local(host)->transform()->SetPosition({-5.5f, -1, 0});
  server->transform()->SetPosition({-4.5f, -1, 0});
  TouchSpike(client, Local(client));
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return Lives(host) == 49 && Lives(client) == 49; }));
  host.MakeCurrent();
  // The host's positions are checked closely and without further frames; the client's copy gets
  // ten more frames and a wider tolerance because it follows by messages.
  EXPECT_NEAR(Local(host)->transform()->position().x, -6, 1e-4) << "both players go back to their start points";
  EXPECT_NEAR(server->transform()->position().x, -5, 1e-4);
  RunFrames({&host, &client}, 10);
  EXPECT_EQ(Lives(host), 49) << "one report, one life";
  EXPECT_EQ(Lives(client), 49);
  EXPECT_NEAR(Local(client)->transform()->position().x, -5, 0.05f);
  host.MakeCurrent();
  EXPECT_EQ(engine::GameObject::Find("LivesText")->GetComponent<engine::Text>()->text(), "Lives: 49");
}

// The host goes from 50 to 48 by its two respawns and to 47 by the client's report. Had the
// client's player's copy on the host kept a count of its own, it would write 50 - 1 = 49 over
// that.
TEST_F(HostAndClient, OnlyTheLocalPlayersCopyKeepsThisDevicesCounter) {
  host.MakeCurrent();
  Local(host)->Respawn();
  Local(host)->Respawn();  // 48 here; the client's player's copy on the host never counted them
  TouchSpike(client, Local(client));
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return Lives(client) == 49; }));
  RunFrames({&host, &client}, 5);
  EXPECT_EQ(Lives(host), 47);
  host.MakeCurrent();
  EXPECT_EQ(engine::GameObject::Find("LivesText")->GetComponent<engine::Text>()->text(), "Lives: 47");
}

// The frame counts are tied to the length of the respawn guard: 5 frames must still fall inside it
// and 30 more must pass it. Check them whenever the guard changes.
TEST_F(HostAndClient, DeathsWhileThePairIsPutBackAreOneDeath) {
  TouchSpike(client, Local(client));
  TouchSpike(client, Local(client));
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return Lives(host) == 49 && Lives(client) == 49; }));
  // Both players at once: the host's report comes within the guard too.
  TouchSpike(host, Local(host));
  RunFrames({&host, &client}, 5);
  EXPECT_EQ(Lives(host), 49);
  EXPECT_EQ(Lives(client), 49);
  // Past the guard, the host's own death runs its reset at once, without a message, and costs
  // one life here and there.
  RunFrames({&host, &client}, 30);
  TouchSpike(host, Local(host));
  // Checked before any frame runs, which is what shows that the host's own death needs no message;
  // the client's loss has to be waited for.
  EXPECT_EQ(Lives(host), 48);
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return Lives(client) == 48; }));
}

TEST_F(HostAndClient, ContactsOfOtherPlayersCopiesAreNotDeaths) {
  auto players = Players(client);
  // Picked by ownership and not by index, so the test does not depend on the order of the client's
  // list.
  PlayerMovementOnline* other = players[0]->isLocalPlayer() ? players[1] : players[0];
  TouchSpike(client, other);
  // A report that must not be sent gives nothing to wait for, so a fixed number of frames gives a
  // wrong one time to arrive.
  RunFrames({&host, &client}, 20);
  EXPECT_EQ(Lives(host), 50);
  EXPECT_EQ(Lives(client), 50);
}

TEST_F(HostAndClient, LastLifeOpensThePanelAndEachFurtherDeathShowsItAgain) {
  PlayerMovementOnline* own = Local(client);
  client.MakeCurrent();
  engine::Button* button = engine::GameObject::Find("Canvas")->GetComponent<CoopHud>()->watchAdButton.Get();
  ASSERT_NE(button, nullptr);
  own->watchAdButton = button;
  // Only the difference counts, so listeners that the scene has already attached to the button do
  // no harm.
  int listenersBefore = button->onClick.ListenerCount();
  // Calling Respawn directly takes a life on this device alone: 50 - 49 leaves 1 here, while the
  // host still has 50.
  for (int i = 0; i < 49; ++i) own->Respawn();  // down to 1 without the network
  ASSERT_EQ(Lives(client), 1);
  TouchSpike(client, own);
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return Lives(client) == 0; }));
  client.MakeCurrent();
  EXPECT_TRUE(client.Log().Has(LogLevel::Info, "جانها تمام شد! باید تبلیغ ببینی."));
  EXPECT_NE(engine::GameObject::Find("GameOverPanel"), nullptr);
  RunFrames({&host, &client}, 30);  // past the respawn guard
  TouchSpike(client, own);
  // The counter has no floor at zero; a further death takes it to -1 and shows the panel again,
  // without wiring the button a second time.
  ASSERT_TRUE(RunUntil({&host, &client}, [&] { return Lives(client) == -1; }));
  EXPECT_EQ(button->onClick.ListenerCount(), listenersBefore + 1) << "wired once, on the first show";
  // Only the two spike contacts were reported, hence 50 - 2; the 49 direct respawns never left the
  // client.
  EXPECT_EQ(Lives(host), 48) << "the host lost one life per report too";
}

TEST_F(HostAndClient, RewardedRefillAtMinusTwoRestoresFiftyOnThisDeviceOnly) {
  client.MakeCurrent();
  // Set before the manager is created, so it cannot begin with other delays.
  engine::Settings::Current().Set("admob.init_delay", 0);
  engine::Settings::Current().Set("admob.load_delay", 0);
  engine::Settings::Current().Set("admob.ad_seconds", 0.1);
  CreateIfMissing(AdMobManager::Instance, "AdMobManager");
  // The SDK's answers are handed to whichever engine runs the next frame: only the client runs.
  ASSERT_TRUE(RunUntil({&client}, [&] { return AdMobManager::Instance->HasAd(); }));
  PlayerMovementOnline* own = Local(client);
  // 50 - 52 gives -2. Starting below zero tells a refill that sets the count to 50 from one that
  // adds 50, which would end at 48.
  for (int i = 0; i < 52; ++i) own->Respawn();
  ASSERT_EQ(Lives(client), -2);
  client.MakeCurrent();
  own->WatchAdForLives();
  EXPECT_TRUE(client.Log().Has(LogLevel::Info, "CLICK AD BUTTON"));
  ASSERT_TRUE(RunUntil({&client}, [&] { return Lives(client) == 50; }));
  client.MakeCurrent();
  EXPECT_EQ(engine::GameObject::Find("GameOverPanel"), nullptr);
  EXPECT_EQ(Lives(host), 50) << "the other device is not touched";
}

TEST_F(HostAndClient, WatchAdWithoutALoadedAdvertisementChangesNothing) {
  client.MakeCurrent();
  engine::Settings::Current().Set("admob.fill", "no fill");
  engine::Settings::Current().Set("admob.init_delay", 0);
  engine::Settings::Current().Set("admob.load_delay", 0);
  CreateIfMissing(AdMobManager::Instance, "AdMobManager");
  // Waiting for the error makes sure the load has failed, and is not merely still under way, when
  // the button is used.
  ASSERT_TRUE(RunUntil({&client}, [&] { return client.Log().Contains("Rewarded Load Error"); }));
  PlayerMovementOnline* own = Local(client);
  // Exactly 50 respawns reach 0, the count at which the panel opens.
  for (int i = 0; i < 50; ++i) own->Respawn();
  client.MakeCurrent();
  ASSERT_NE(engine::GameObject::Find("GameOverPanel"), nullptr);
  own->WatchAdForLives();
  own->WatchAdForLives();
  RunFrames({&client}, 10);
  // One line for each of the two calls shows that the first refusal does not block a later try.
  EXPECT_EQ(client.Log().Count(LogLevel::Info, "Ad not ready"), 2);
  EXPECT_EQ(Lives(client), 0);
  client.MakeCurrent();
  EXPECT_NE(engine::GameObject::Find("GameOverPanel"), nullptr) << "the panel stays for another try";
}

TEST_F(HostAndClient, ServerOnlyOperationsOnAClientOnlyWarn) {
  client.MakeCurrent();
  Players(client)[0]->SetConnectedPlayer(nullptr);
  // A separate renderer, not the scene's instance, so its list starts empty and the last check
  // proves that RegisterPlayer returned before adding anything.
  RopeRenderer rope;
  rope.RegisterPlayer(Local(client)->gameObject());
  EXPECT_TRUE(client.Log().Has(LogLevel::Warning,
                               "[Server] function 'System.Void PlayerMovementOnline::SetConnectedPlayer(engine.GameObject)' "
                               "called when server was not active"));
  EXPECT_TRUE(client.Log().Has(LogLevel::Warning,
                               "[Server] function 'System.Void RopeRenderer::RegisterPlayer(engine.GameObject)' called "
                               "when server was not active"));
  EXPECT_TRUE(rope.ConnectedPlayers().empty());
}

class ServerAndThreeClients : public CoopTest {
 protected:
  GameHarness server{OnDisk()};
  GameHarness a{OnDisk()}, b{OnDisk()}, c{OnDisk()};
};

// Starts the server without a client of its own, so it has no local player and its life count must
// stay at 50 while every client pays for a death.
TEST_F(ServerAndThreeClients, ThirdPlayerIsNeverTiedAndTheServerLosesNoLife) {
  Serve(server, false);
  for (GameHarness* client : {&a, &b, &c}) {
    Join(*client, server);
    // Each join is completed on the server before the next begins, which fixes the order of the
    // players; the expected count runs 1, 2, 3.
    size_t want = Players(server).size() + 1;
    ASSERT_TRUE(RunUntil({&server, &a, &b, &c}, [&] { return Players(server).size() == want; }));
  }
  ASSERT_TRUE(RunUntil({&server, &a, &b, &c}, [&] { return Players(c).size() == 3; }));
  auto players = Players(server);
  EXPECT_EQ(RopeRenderer::Instance->ConnectedPlayers().size(), 3u);
  // The joint sits on the first player and points to the second, so the second is tied although it
  // has no joint itself. The third is registered but belongs to no pair.
  EXPECT_NE(players[0]->GetComponent<engine::DistanceJoint2D>(), nullptr);
  EXPECT_EQ(players[1]->GetComponent<engine::DistanceJoint2D>(), nullptr);
  EXPECT_EQ(players[2]->GetComponent<engine::DistanceJoint2D>(), nullptr);
  EXPECT_EQ(players[2]->ConnectedPlayer(), nullptr);
  // Every copy on a server without a client of its own is another player's: all red.
  for (PlayerMovementOnline* p : players)
    EXPECT_EQ(p->GetComponent<engine::SpriteRenderer>()->color(), engine::Color(1, 0, 0, 1));

  // The player that dies is the one outside the rope: its death still costs every client a life.
  TouchSpike(c, Local(c));
  ASSERT_TRUE(RunUntil({&server, &a, &b, &c}, [&] { return Lives(a) == 49 && Lives(b) == 49 && Lives(c) == 49; }));
  EXPECT_EQ(Lives(server), 50) << "no copy on the server is a local player's: no life taken there";
}

}  // namespace
}  // namespace game::test
