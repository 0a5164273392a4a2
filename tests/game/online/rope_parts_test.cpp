// The rope family's other parts, the rope object's single instance, and the simpler controller.

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "game/online/chain_manager.h"
#include "game/online/network_player_controller.h"
#include "game/online/rope_controller.h"
#include "game/online/rope_line.h"
#include "tests/game/online/coop_fixture.h"

namespace game::test {
namespace {

// Creates a tagged physics object at a given place. Gravity is off so that it stays there while a
// test runs whole seconds.
engine::GameObject* Body(const char* name, engine::Vector3 at, const char* tag = "Player") {
  engine::GameObject* o = engine::GameObject::Create(name);
  o->SetTag(tag);
  o->transform()->SetPosition(at);
  auto* rb = o->AddComponent<engine::Rigidbody2D>();
  rb->SetGravityScale(0);
  o->AddComponent<engine::BoxCollider2D>();
  return o;
}

TEST(ChainManager, RetriesEverySecondAndTiesTheFirstTwoPlayersOnce) {
  GameHarness h;
  engine::GameObject* first = Body("P1", {0, 0, 0});
  auto* spring = first->AddComponent<engine::SpringJoint2D>();
  // Starts disabled, so that its being enabled later is proof of the tie.
  spring->SetEnabled(false);
  auto* chain = engine::GameObject::Create("Chain")->AddComponent<ChainManager>();
  // Called by hand because this test starts no network that would do it.
  chain->OnStartServer();
  h.StepSeconds(2.5);
  EXPECT_FALSE(spring->enabled()) << "one player: nothing to tie yet";
  // The pending call is what keeps the retries going, so it must survive every attempt that finds
  // too few players.
  EXPECT_TRUE(chain->IsInvoking("TryConnect"));
  engine::GameObject* second = Body("P2", {3, 0, 0});
  // One second is a full retry interval, so an attempt falls within it wherever the last one
  // happened.
  h.StepSeconds(1.0);
  EXPECT_TRUE(spring->enabled());
  EXPECT_EQ(spring->connectedBody.Get(), second->GetComponent<engine::Rigidbody2D>());
  EXPECT_EQ(spring->distance, 2.5f);
  EXPECT_EQ(spring->dampingRatio, 0.4f);
  EXPECT_EQ(spring->frequency, 1.5f);
  EXPECT_FALSE(spring->autoConfigureDistance);
  // The retry is cancelled after the tie, so the spring is not set up a second time.
  EXPECT_FALSE(chain->IsInvoking("TryConnect"));
}

// Held keys, the two limits and the distances before and after half a second.
struct KeysCase {
  const char* name;
  bool q, e;
  float minLength, maxLength, start, expected;
};

class RopeControllerTest : public ::testing::TestWithParam<KeysCase> {};

// 25 frames of 0.02 s at 2 per second change the distance by 1, so 2 becomes 3 with Q and 1 with
// E. The tolerance absorbs the rounding of 25 small float steps.
TEST_P(RopeControllerTest, HeldKeysChangeTheDistanceWithinItsLimits) {
  const KeysCase& c = GetParam();
  GameHarness h;
  engine::GameObject* a = Body("A", {0, 0, 0});
  Body("B", {1, 0, 0});
  auto* spring = a->AddComponent<engine::SpringJoint2D>();
  spring->distance = c.start;
  auto* controller = engine::GameObject::Create("Rope")->AddComponent<RopeController>();
  controller->rope = spring;
  controller->minLength = c.minLength;
  controller->maxLength = c.maxLength;
  if (c.q) h.KeyDown(engine::KeyCode::Q);
  if (c.e) h.KeyDown(engine::KeyCode::E);
  h.Step(25);  // half a second of held keys at 2 per second
  EXPECT_NEAR(spring->distance, c.expected, 1e-4);
}

// In the third case 2 + 1 = 3 is cut to 2.5. The last case presses nothing and still moves 2.5 to
// 3: the limits apply in every frame, and when they contradict each other the lower one wins.
INSTANTIATE_TEST_SUITE_P(
    Keys, RopeControllerTest,
    ::testing::Values(KeysCase{"QLengthens", true, false, 1, 5, 2, 3}, KeysCase{"EShortens", false, true, 1, 5, 2, 1},
                      KeysCase{"StopsAtTheLongest", true, false, 1, 2.5f, 2, 2.5f},
                      KeysCase{"BothCancel", true, true, 1, 5, 2, 2},
                      KeysCase{"LongestBelowShortestGivesTheShortest", false, false, 3, 2, 2.5f, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RopeLine, FollowsItsTwoEndsAndKeepsItsLastPointsWhenOneGoes) {
  GameHarness h;
  engine::GameObject* anchor = engine::GameObject::Create("Anchor");
  engine::GameObject* bob = engine::GameObject::Create("Bob");
  engine::GameObject* o = engine::GameObject::Create("Line");
  auto* line = o->AddComponent<engine::LineRenderer>();
  auto* rope = o->AddComponent<RopeLine>();
  rope->anchorPoint = anchor->transform();
  rope->pendulumPoint = bob->transform();
  bob->transform()->SetPosition({1, -2, 0});
  h.Step();
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->startWidth, 0.05f);
  EXPECT_EQ(line->GetPosition(1), engine::Vector3(1, -2, 0));
  // The line still refers to the destroyed end. It must notice that and leave its points alone, so
  // the last position of the bob remains.
  engine::Destroy(bob);
  h.Step(2);
  EXPECT_EQ(line->GetPosition(1), engine::Vector3(1, -2, 0));
}

TEST(RopeRenderer, SecondRopeObjectRemovesItself) {
  GameHarness h;
  auto* first = engine::GameObject::Create("Rope1")->AddComponent<RopeRenderer>();
  engine::GameObject::Create("Rope2")->AddComponent<RopeRenderer>();
  // The frame lets the duplicate's destruction take effect before Find looks for it.
  h.Step();
  EXPECT_EQ(RopeRenderer::Instance.Get(), first);
  EXPECT_EQ(engine::GameObject::Find("Rope2"), nullptr);
}

// A host with the simpler player and no client. Its saves need not be on disk, since no test here
// reads them.
class SimpleControllerOnAHost : public CoopTest {
 protected:
  void SetUp() override {
    Serve(host, true, "online_player_simple");
    // The character does not have to exist as soon as the host has started; Controller() returns
    // null until it does.
    ASSERT_TRUE(RunUntil({&host}, [&] { return Controller() != nullptr; }));
    host.Step(30);  // standing on the ground
  }
  // Makes the host current on each call, so the tests can use it without doing so themselves.
  NetworkPlayerController* Controller() {
    host.MakeCurrent();
    engine::GameObject* o = engine::GameObject::Find("PlayerSimple");
    return o ? o->GetComponent<NetworkPlayerController>() : nullptr;
  }
  // Within the fixture this name hides the free Body() function above.
  engine::Rigidbody2D* Body() { return Controller()->GetComponent<engine::Rigidbody2D>(); }
  GameHarness host;
};

TEST_F(SimpleControllerOnAHost, MovesAtOnceFlipsItsScaleAndStopsWithoutInput) {
  host.KeyDown(engine::KeyCode::A);
  // One frame is enough for walking, while the jump below needs two.
  host.Step();
  EXPECT_EQ(Body()->velocity().x, -2);
  EXPECT_EQ(Controller()->transform()->localScale().x, -1);
  EXPECT_TRUE(Controller()->GetComponent<engine::Animator>()->GetBool("walk"));
  host.KeyUp(engine::KeyCode::A);
  host.Step();
  EXPECT_EQ(Body()->velocity().x, 0) << "CmdMove(0) goes out in the first frame without input";
  EXPECT_EQ(Controller()->transform()->localScale().x, -1) << "keeps its facing";
}

TEST_F(SimpleControllerOnAHost, SpaceJumpsOncePerPressAndNotInTheAir) {
  host.KeyDown(engine::KeyCode::Space);
  host.Step(2);  // read in one frame, sent at the next physics step
  EXPECT_GT(Body()->velocity().y, 3);
  // 0.8 s is long enough to land. A repeated jump from the held key would show as vertical speed
  // in the next check.
  host.Step(40);  // held: no second jump after landing
  EXPECT_NEAR(Body()->velocity().y, 0, 0.05f);
  host.KeyUp(engine::KeyCode::Space);
  // The release has to be seen by a frame before the next press can count as a new one.
  host.Step(2);
  Controller()->transform()->SetPosition({-6, 2, 0});  // in the air
  host.Step();
  host.KeyDown(engine::KeyCode::Space);
  host.Step(2);
  // A jump would give more than 3 upwards, as above, while a falling body is below zero, so 0.5
  // separates the two.
  EXPECT_LT(Body()->velocity().y, 0.5f) << "no ground, no jump";
}

}  // namespace
}  // namespace game::test
