// Contact and trigger calls: who hears them, how often, and which way the normal points.

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

using Lines = std::vector<std::string>;

class ContactsTest : public PhysicsTest {};

// Box2D picks which fixture of a contact is "A"; the answer must not depend on creation order.
class LandingTest : public ContactsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LandingTest, BoxDroppedOnGroundReportsOneEnterPerSideWithNormalsIntoTheReceiver) {
  bool groundFirst = GetParam();
  GameObject* ground = nullptr;
  GameObject* box = nullptr;
  if (groundFirst) ground = Floor("Ground", {0, 0}, {10, 1});
  box = Crate("Box", {0, 2});
  if (!groundFirst) ground = Floor("Ground", {0, 0}, {10, 1});
  auto* groundSide = ground->AddComponent<Recorder>();
  auto* boxSide = box->AddComponent<Recorder>();

  Frames(100);

  ASSERT_EQ(groundSide->Summary(), (Lines{"CollisionEnter:Box"}));
  ASSERT_EQ(boxSide->Summary(), (Lines{"CollisionEnter:Ground"}));
  const Collision2D& g = groundSide->events[0].collision;
  const Collision2D& b = boxSide->events[0].collision;
  ASSERT_GE(g.contactCount(), 1);
  ASSERT_GE(b.contactCount(), 1);
  // The pad-style test: the other body came from above, so the ground's normal points down.
  EXPECT_NEAR(g.GetContact(0).normal.y, -1, 1e-4);
  EXPECT_NEAR(b.GetContact(0).normal.y, 1, 1e-4);
  EXPECT_NEAR(g.GetContact(0).point.y, 0.5f, 0.05f);
  EXPECT_EQ(g.rigidbody, box->GetComponent<Rigidbody2D>());
  EXPECT_EQ(g.gameObject, box);
  EXPECT_EQ(g.otherCollider, ground->GetComponent<Collider2D>());
  EXPECT_EQ(b.rigidbody, nullptr);
  EXPECT_EQ(b.gameObject, ground);
  // Velocities from before the impact: the box was falling onto the ground.
  EXPECT_LT(g.relativeVelocity.y, -1);
  EXPECT_GT(b.relativeVelocity.y, 1);
}

INSTANTIATE_TEST_SUITE_P(CreationOrder, LandingTest, ::testing::Bool());

// Remembers whether its Start had run when the first contact call came.
class StartWatcher : public Recorder {
 public:
  void Start() override { started = true; }
  void OnTriggerEnter2D(Collider2D* other) override {
    if (events.empty()) startedAtFirstCall = started;
    Recorder::OnTriggerEnter2D(other);
  }
  bool started = false;
  bool startedAtFirstCall = false;
};

TEST_F(ContactsTest, AnObjectSpawnedInsideACallbackStartsBeforeItsFirstContact) {
  GameObject* zone = Floor("Zone", {0, 0}, {4, 4});
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  Crate("Ball", {0, 1.5f}, {0.5f, 0.5f});
  StartWatcher* spawned = nullptr;
  zone->AddComponent<Recorder>()->onEvent = [&](Recorder&) {
    if (spawned) return;
    GameObject* late = Crate("Late", {0, 0}, {0.5f, 0.5f});
    spawned = late->AddComponent<StartWatcher>();
  };
  // Three physics steps in one frame: the ball enters in the first, the spawned object in the next.
  engine->Frame(0.06f);
  ASSERT_NE(spawned, nullptr);
  ASSERT_EQ(spawned->Count("TriggerEnter"), 1);
  EXPECT_TRUE(spawned->startedAtFirstCall);
}

TEST_F(ContactsTest, FallingThroughATriggerEntersAndExitsOnceOnBothSides) {
  GameObject* zone = Floor("Zone", {0, 0}, {2, 2});
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  GameObject* ball = Make("Ball", {0, 3});
  ball->AddComponent<Rigidbody2D>();
  ball->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
  auto* zoneSide = zone->AddComponent<Recorder>();
  auto* ballSide = ball->AddComponent<Recorder>();

  Frames(150);

  EXPECT_EQ(zoneSide->Summary(), (Lines{"TriggerEnter:Ball", "TriggerExit:Ball"}));
  EXPECT_EQ(ballSide->Summary(), (Lines{"TriggerEnter:Zone", "TriggerExit:Zone"}));
  EXPECT_LT(ball->transform()->position().y, -2);
}

TEST_F(ContactsTest, StaticCollidersTouchingEachOtherReportNothing) {
  auto* a = Floor("A", {0, 0}, {2, 2})->AddComponent<Recorder>();
  GameObject* zone = Floor("Zone", {0.5f, 0}, {2, 2});
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  auto* b = zone->AddComponent<Recorder>();
  Frames(5);
  EXPECT_TRUE(a->events.empty());
  EXPECT_TRUE(b->events.empty());
}

// A kinematic body has no dynamic partner here, so Box2D never pairs it; triggers still count.
struct KinematicCase {
  const char* name;
  bool moverIsTrigger;
  RigidbodyType2D standing;  // the body type of the object passed through; Static: no body
};

class KinematicTriggerTest : public ContactsTest, public ::testing::WithParamInterface<KinematicCase> {};

TEST_P(KinematicTriggerTest, PassingThroughEntersAndExitsOnceOnBothSides) {
  const KinematicCase& c = GetParam();
  GameObject* post = c.standing == RigidbodyType2D::Static ? Floor("Post", {0, 0}, {1, 1})
                                                           : Crate("Post", {0, 0}, {1, 1}, c.standing);
  GameObject* mover = Crate("Mover", {-3, 0}, {1, 1}, RigidbodyType2D::Kinematic);
  (c.moverIsTrigger ? mover : post)->GetComponent<Collider2D>()->SetIsTrigger(true);
  auto* postSide = post->AddComponent<Recorder>();
  auto* moverSide = mover->AddComponent<Recorder>();
  mover->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});

  Frames(60);  // from 3 units left of the post to 3 units right of it

  EXPECT_EQ(postSide->Summary(), (Lines{"TriggerEnter:Mover", "TriggerExit:Mover"}));
  EXPECT_EQ(moverSide->Summary(), (Lines{"TriggerEnter:Post", "TriggerExit:Post"}));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, KinematicTriggerTest,
    ::testing::Values(KinematicCase{"TriggerOnMoverPastStatic", true, RigidbodyType2D::Static},
                      KinematicCase{"MoverIntoStaticTrigger", false, RigidbodyType2D::Static},
                      KinematicCase{"TriggerOnMoverPastKinematic", true, RigidbodyType2D::Kinematic}),
    [](const auto& info) { return std::string(info.param.name); });

struct KinematicSolidCase {
  const char* name;
  RigidbodyType2D otherType;
  bool circleMover;
};

class KinematicSolidTest : public ContactsTest, public ::testing::WithParamInterface<KinematicSolidCase> {};

// A kinematic solid moved down onto a static or kinematic one touches it like a dynamic body would:
// one enter on each side with the normal pointing into the receiver, and one exit once it is lifted.
TEST_P(KinematicSolidTest, MovedOntoAnotherSolidEntersAndExitsOnceOnBothSides) {
  const KinematicSolidCase& c = GetParam();
  GameObject* post = c.otherType == RigidbodyType2D::Static ? Floor("Post", {0, 0}, {2, 1})
                                                              : Crate("Post", {0, 0}, {2, 1}, c.otherType);
  auto* postSide = post->AddComponent<Recorder>();
  GameObject* mover = Make("Mover", {0, 2});
  mover->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  if (c.circleMover)
    mover->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  else
    mover->AddComponent<BoxCollider2D>()->SetSize({1, 1});
  auto* moverSide = mover->AddComponent<Recorder>();
  Frames(2);
  EXPECT_TRUE(moverSide->events.empty());
  for (int i = 0; i < 20 && moverSide->events.empty(); ++i) {
    mover->transform()->SetPosition(mover->transform()->position() - Vector3{0, 0.05f, 0});
    Frames(1);
  }
  ASSERT_EQ(moverSide->Summary(), std::vector<std::string>{"CollisionEnter:Post"});
  ASSERT_EQ(postSide->Summary(), std::vector<std::string>{"CollisionEnter:Mover"});
  ASSERT_GT(moverSide->events[0].collision.contactCount(), 0);
  EXPECT_NEAR(moverSide->events[0].collision.GetContact(0).normal.y, 1, 1e-4);
  EXPECT_NEAR(postSide->events[0].collision.GetContact(0).normal.y, -1, 1e-4);
  Frames(5);
  EXPECT_EQ(moverSide->events.size(), 1u);
  mover->transform()->SetPosition({0, 3, 0});
  Frames(2);
  EXPECT_EQ(moverSide->Summary(), (std::vector<std::string>{"CollisionEnter:Post", "CollisionExit:Post"}));
  EXPECT_EQ(postSide->Summary(), (std::vector<std::string>{"CollisionEnter:Mover", "CollisionExit:Mover"}));
}

INSTANTIATE_TEST_SUITE_P(
    Sides, KinematicSolidTest,
    ::testing::Values(KinematicSolidCase{"BoxOntoStatic", RigidbodyType2D::Static, false},
                      KinematicSolidCase{"CircleOntoStatic", RigidbodyType2D::Static, true},
                      KinematicSolidCase{"BoxOntoKinematic", RigidbodyType2D::Kinematic, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Destroy takes the shape out at once, so the exit comes in the next step, while the mover
// still exists; nothing comes after it.
TEST_F(ContactsTest, DestroyingAKinematicTriggerInsideAZoneGivesOneExit) {
  GameObject* post = Floor("Post", {0, 0}, {1, 1});
  auto* postSide = post->AddComponent<Recorder>();
  GameObject* mover = Crate("Mover", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
  mover->GetComponent<Collider2D>()->SetIsTrigger(true);
  Frames(2);
  ASSERT_EQ(postSide->Summary(), (Lines{"TriggerEnter:Mover"}));

  Destroy(mover);
  Frames(3);
  EXPECT_EQ(postSide->Summary(), (Lines{"TriggerEnter:Mover", "TriggerExit:Mover"}));
  EXPECT_EQ(engine->Objects().size(), 1u);
}

// A pad that throws what lands on it, as stage designers use one.
class Pad : public Behaviour {
 public:
  float bounceForce = 10;
  int throws = 0;
  void OnCollisionEnter2D(const Collision2D& c) override {
    if (c.GetContact(0).normal.y >= 0 || !c.rigidbody) return;
    c.rigidbody->SetVelocity({c.rigidbody->velocity().x, 0});
    c.rigidbody->AddForce({0, bounceForce}, ForceMode2D::Impulse);
    ++throws;
  }
};

struct PadCase {
  const char* name;
  Vector2 start;
  Vector2 velocity;
  float gravityScale;
  bool thrown;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

class BouncePadTest : public ContactsTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(BouncePadTest, ThrowsOnlyWhatComesDownFromAbove) {
  const PadCase& c = GetParam();
  auto* pad = Floor("Pad", {0, 0}, {2, 0.5f})->AddComponent<Pad>();
  GameObject* box = Crate("Box", c.start, {0.5f, 0.5f});
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->SetMass(2);
  rb->SetGravityScale(c.gravityScale);
  // Frictionless like the player, so landing keeps the sideways speed.
  box->GetComponent<Collider2D>()->SetSharedMaterial(std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{0, 0}));
  rb->SetVelocity(c.velocity);

  for (int i = 0; i < 100 && pad->throws == 0; ++i) Frames(1);

  if (!c.thrown) {
    EXPECT_EQ(pad->throws, 0);
    return;
  }
  ASSERT_EQ(pad->throws, 1);
  // Vertical speed zeroed, then an impulse of 10 on mass 2; horizontal speed kept.
  EXPECT_NEAR(rb->velocity().y, 5, 1e-3);
  EXPECT_NEAR(rb->velocity().x, c.velocity.x, 0.05f);
  Frames(10);
  EXPECT_GT(box->transform()->position().y, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Approaches, BouncePadTest,
    ::testing::Values(PadCase{"FromAbove", {0, 2}, {0, 0}, 1, true},
                      PadCase{"FromAboveMovingSideways", {-0.5f, 2}, {0.5f, 0}, 1, true},
                      PadCase{"IntoItsSide", {-2, 0}, {3, 0}, 0, false},
                      PadCase{"FromBelow", {0, -2}, {0, 4}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, ChildColliderReportsToItsObjectAndToTheBodysObject) {
  Floor("Ground", {0, 0}, {10, 1});
  GameObject* player = Make("Player", {0, 2});
  player->AddComponent<Rigidbody2D>();
  GameObject* feet = Make("Feet", {0, 2});
  feet->transform()->SetParent(player->transform());
  feet->AddComponent<BoxCollider2D>()->SetSize({0.5f, 0.5f});
  auto* onBody = player->AddComponent<Recorder>();
  auto* onFeet = feet->AddComponent<Recorder>();

  Frames(100);

  EXPECT_EQ(onBody->Summary(), (Lines{"CollisionEnter:Ground"}));
  EXPECT_EQ(onFeet->Summary(), (Lines{"CollisionEnter:Ground"}));
  EXPECT_EQ(onBody->events[0].collision.otherCollider, feet->GetComponent<Collider2D>());
  EXPECT_NEAR(player->transform()->position().y, 0.5f + 0.25f, 0.05f);
}

// A hook that takes its own object away: later components of that object hear nothing more.
struct RemovalCase {
  const char* name;
  bool destroy;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RemovedInCallbackTest : public ContactsTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedInCallbackTest, LaterComponentsOfTheRemovedObjectAreSkipped) {
  GameObject* ground = Floor("Ground", {0, 0}, {10, 1});
  int firstHeard = 0;
  auto* first = ground->AddComponent<Recorder>();
  int secondHeard = 0;
  ground->AddComponent<Recorder>()->onEvent = [&secondHeard](Recorder&) { ++secondHeard; };
  bool destroy = GetParam().destroy;
  first->onEvent = [destroy, &firstHeard](Recorder& r) {
    ++firstHeard;
    if (destroy)
      Destroy(r.gameObject());
    else
      r.gameObject()->SetActive(false);
  };
  GameObject* box = Crate("Box", {0, 2});
  auto* boxSide = box->AddComponent<Recorder>();

  Frames(80);

  EXPECT_EQ(firstHeard, 1);
  EXPECT_EQ(secondHeard, 0);
  // The box still heard its own enter, and nothing holds it up any more.
  EXPECT_EQ(boxSide->Count("CollisionEnter"), 1);
  EXPECT_LT(box->transform()->position().y, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, RemovedInCallbackTest,
                         ::testing::Values(RemovalCase{"Deactivated", false}, RemovalCase{"Destroyed", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactsTest, DeactivatingAnObjectInsideATriggerGivesTheZoneOneExit) {
  GameObject* zone = Floor("Zone", {0, 0}, {2, 2});
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  auto* zoneSide = zone->AddComponent<Recorder>();
  GameObject* ball = Crate("Ball", {0, 0}, {0.5f, 0.5f});
  ball->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  Frames(2);
  ASSERT_EQ(zoneSide->Summary(), (Lines{"TriggerEnter:Ball"}));

  ball->SetActive(false);
  Frames(3);
  EXPECT_EQ(zoneSide->Summary(), (Lines{"TriggerEnter:Ball", "TriggerExit:Ball"}));

  ball->SetActive(true);
  Frames(2);
  EXPECT_EQ(zoneSide->Summary(), (Lines{"TriggerEnter:Ball", "TriggerExit:Ball", "TriggerEnter:Ball"}));
}

TEST_F(ContactsTest, ExceptionInAHookIsLoggedAndOtherComponentsStillHear) {
  LogCapture log;
  GameObject* ground = Floor("Ground", {0, 0}, {10, 1});
  ground->AddComponent<Recorder>()->onEvent = [](Recorder&) { throw std::runtime_error("boom"); };
  auto* second = ground->AddComponent<Recorder>();
  Crate("Box", {0, 2});
  Frames(40);
  EXPECT_EQ(second->Count("CollisionEnter"), 1);
  bool logged = false;
  for (const std::string& line : log.Lines()) logged |= line.find("OnCollisionEnter2D") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace engine::test
