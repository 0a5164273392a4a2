// Kinematic bodies moved by game code: where they end up after the step, and what they carry.

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

class KinematicTest : public PhysicsTest {};

struct Move {
  const char* name;
  Vector2 step;     // added to the position before each frame
  float turn;       // degrees added about Z before each frame
  int frames;
};

void PrintTo(const Move& m, std::ostream* os) { *os << m.name; }

class KinematicMoveTest : public KinematicTest, public ::testing::WithParamInterface<Move> {};

// Game code reads back exactly what it set, and so does the body: the step neither overshoots nor
// leaves the body a rounding error away, and the body keeps no velocity of its own.
TEST_P(KinematicMoveTest, ArrivesExactlyWhereGameCodePutIt) {
  const Move& m = GetParam();
  GameObject* mover = Crate("Mover", {3.7f, -1.3f}, {1, 0.5f}, RigidbodyType2D::Kinematic);
  auto* rb = mover->GetComponent<Rigidbody2D>();
  Transform* t = mover->transform();
  Frames(1);
  for (int i = 0; i < m.frames; ++i) {
    t->SetPosition(t->position() + Vector3{m.step.x, m.step.y, 0});
    t->SetRotation(Quaternion::AngleAxis(m.turn, Vector3::forward()) * t->rotation());
    const Vector3 p = t->position();
    const Quaternion r = t->rotation();
    Frames(1);
    ASSERT_EQ(t->position(), p) << "frame " << i;
    ASSERT_EQ(t->rotation(), r) << "frame " << i;
    ASSERT_EQ(rb->position().x, p.x) << "frame " << i;
    ASSERT_EQ(rb->position().y, p.y) << "frame " << i;
    ASSERT_EQ(rb->velocity().x, 0) << "frame " << i;
    ASSERT_EQ(rb->velocity().y, 0) << "frame " << i;
    ASSERT_EQ(rb->angularVelocity(), 0) << "frame " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, KinematicMoveTest,
                         ::testing::Values(Move{"Rising", {0, 0.037f}, 0, 40}, Move{"Diagonal", {0.13f, -0.071f}, 0, 40},
                                           Move{"Turning", {0, 0}, 7.3f, 40}, Move{"SlidingAndTurning", {-0.21f, 0.05f}, -3.1f, 40},
                                           // Too far for one step: put there at once.
                                           Move{"Jump", {3.5f, 0}, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Ride {
  const char* name;
  Vector2 step;  // the platform's move per frame
};

void PrintTo(const Ride& r, std::ostream* os) { *os << r.name; }

class PlatformRideTest : public KinematicTest, public ::testing::WithParamInterface<Ride> {};

// The platform moves through the step, so the box on it is carried by its friction and its push,
// as by a moving floor, instead of being left behind while the floor slides away under it.
TEST_P(PlatformRideTest, ABoxRestingOnAMovedPlatformRidesWithIt) {
  GameObject* platform = Crate("Platform", {0, 0}, {4, 0.5f}, RigidbodyType2D::Kinematic);
  GameObject* box = Crate("Box", {0, 0.8f}, {0.5f, 0.5f});
  Frames(60);
  const Vector3 boxStart = box->transform()->position();
  const Vector2 step = GetParam().step;
  for (int i = 0; i < 100; ++i) {
    platform->transform()->SetPosition(platform->transform()->position() + Vector3{step.x, step.y, 0});
    Frames(1);
  }
  Vector3 moved = box->transform()->position() - boxStart;
  EXPECT_NEAR(moved.x, step.x * 100, 0.05f);
  EXPECT_NEAR(moved.y, step.y * 100, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Platforms, PlatformRideTest,
                         ::testing::Values(Ride{"Sideways", {0.01f, 0}}, Ride{"Up", {0, 0.01f}},
                                           Ride{"UpAndAcross", {-0.008f, 0.006f}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The sweep looks for a resting kinematic body's touches again when a static collider is moved.
TEST_F(KinematicTest, AStaticColliderMovedOntoARestingKinematicTriggerEntersIt) {
  GameObject* zone = Crate("Zone", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  auto* zoneSide = zone->AddComponent<Recorder>();
  GameObject* wall = Floor("Wall", {-3, 0}, {1, 1});
  Frames(5);
  EXPECT_TRUE(zoneSide->events.empty());
  wall->transform()->SetPosition({-0.5f, 0, 0});
  Frames(2);
  EXPECT_EQ(zoneSide->Summary(), std::vector<std::string>{"TriggerEnter:Wall"});
  wall->transform()->SetPosition({-3, 0, 0});
  Frames(2);
  EXPECT_EQ(zoneSide->Summary(), (std::vector<std::string>{"TriggerEnter:Wall", "TriggerExit:Wall"}));
}

}  // namespace
}  // namespace engine::test
