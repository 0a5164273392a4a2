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

struct OwnMotion {
  const char* name;
  Vector2 velocity;      // of the body's own
  float spin;            // degrees per second, of its own
  bool byTarget;         // sent on by MovePosition instead of its transform
};

void PrintTo(const OwnMotion& m, std::ostream* os) { *os << m.name; }

class OwnMotionTest : public KinematicTest, public ::testing::WithParamInterface<OwnMotion> {};

// A body with velocities of its own, also sent on by game code at every frame, goes on by them
// from where it was sent, and its transform follows it there.
TEST_P(OwnMotionTest, TheTransformFollowsWhereTheOwnVelocitiesTakeTheBody) {
  const OwnMotion& m = GetParam();
  GameObject* mover = Crate("Mover", {1, 2}, {1, 0.5f}, RigidbodyType2D::Kinematic);
  auto* rb = mover->GetComponent<Rigidbody2D>();
  Transform* t = mover->transform();
  rb->SetVelocity(m.velocity);
  rb->SetAngularVelocity(m.spin);
  Frames(1);
  constexpr int kFrames = 10;
  const Vector2 step{0.05f, 0.03f};
  for (int i = 0; i < kFrames; ++i) {
    const Vector2 sentTo = t->position().xy() + step;
    if (m.byTarget) {
      rb->MovePosition(sentTo);
    } else {
      t->SetPosition({sentTo.x, sentTo.y, 0});
    }
    Frames(1);
    ASSERT_EQ(t->position().x, rb->position().x) << "frame " << i;
    ASSERT_EQ(t->position().y, rb->position().y) << "frame " << i;
  }
  const float frames = kFrames + 1;
  EXPECT_NEAR(t->position().x, 1 + kFrames * step.x + frames * 0.02f * m.velocity.x, 1e-4f);
  EXPECT_NEAR(t->position().y, 2 + kFrames * step.y + frames * 0.02f * m.velocity.y, 1e-4f);
  EXPECT_NEAR(t->eulerAngles().z, frames * 0.02f * m.spin, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, m.velocity.x, 1e-5f);
  EXPECT_NEAR(rb->angularVelocity(), m.spin, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Motions, OwnMotionTest,
                         ::testing::Values(OwnMotion{"Velocity", {2, -1}, 0, false}, OwnMotion{"Spin", {0, 0}, 45, false},
                                           OwnMotion{"VelocityByTarget", {2, -1}, 0, true},
                                           // No velocity of its own: the target alone moves it.
                                           OwnMotion{"StillByTarget", {0, 0}, 0, true}),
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
