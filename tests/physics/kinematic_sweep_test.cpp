// The kinematic sweep on a bare Box2D world: which touches it reports, and that a world at rest
// costs it no shape tests.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/physics/kinematic_sweep.h"

namespace engine {
namespace {

class KinematicSweepTest : public ::testing::Test {
 protected:
  b2Fixture* Box(b2BodyType type, b2Vec2 at, bool sensor = false) {
    b2BodyDef def;
    def.type = type;
    def.position = at;
    b2PolygonShape shape;
    shape.SetAsBox(0.5f, 0.5f);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.isSensor = sensor;
    b2Fixture* f = world.CreateBody(&def)->CreateFixture(&fixture);
    sweep.Added(f);
    return f;
  }
  /// "+" for each pair that began touching, "-" for each that stopped.
  std::vector<std::string> Sweep() {
    std::vector<KinematicSweep::Change> changes;
    sweep.Sweep(changes);
    std::vector<std::string> out;
    for (const auto& c : changes) out.push_back(c.touching ? "+" : "-");
    return out;
  }
  static void MoveTo(b2Fixture* f, float x) { f->GetBody()->SetTransform({x, 0}, 0); }

  using Lines = std::vector<std::string>;
  b2World world{b2Vec2(0, -10)};
  KinematicSweep sweep;
};

TEST_F(KinematicSweepTest, AMovingKinematicBoxTouchesAndLeavesAStaticOne) {
  Box(b2_staticBody, {0, 0});
  b2Fixture* mover = Box(b2_kinematicBody, {-3, 0});
  EXPECT_EQ(Sweep(), Lines{});
  MoveTo(mover, -0.8f);
  EXPECT_EQ(Sweep(), Lines{"+"});
  MoveTo(mover, -0.6f);
  EXPECT_EQ(Sweep(), Lines{});
  MoveTo(mover, 3);
  EXPECT_EQ(Sweep(), Lines{"-"});
}

TEST_F(KinematicSweepTest, AWorldAtRestCostsNoShapeTests) {
  Box(b2_staticBody, {0, 0});
  Box(b2_kinematicBody, {0.5f, 0}, true);
  Box(b2_kinematicBody, {0.9f, 0});
  EXPECT_EQ(Sweep().size(), 3u);  // each kinematic box with the static one, and with each other
  const uint64_t tests = sweep.PairTests();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(Sweep(), Lines{});
  EXPECT_EQ(sweep.PairTests(), tests);
}

TEST_F(KinematicSweepTest, AStaticBoxMovedOntoARestingKinematicOneTouchesIt) {
  b2Fixture* wall = Box(b2_staticBody, {-3, 0});
  Box(b2_kinematicBody, {0, 0}, true);
  EXPECT_EQ(Sweep(), Lines{});
  MoveTo(wall, -0.5f);
  sweep.StaticMoved(wall->GetBody());
  EXPECT_EQ(Sweep(), Lines{"+"});
}

TEST_F(KinematicSweepTest, ARemovedFixtureEndsItsTouches) {
  b2Fixture* post = Box(b2_staticBody, {0, 0});
  Box(b2_kinematicBody, {0.5f, 0});
  EXPECT_EQ(Sweep(), Lines{"+"});
  std::vector<KinematicSweep::Change> changes;
  sweep.Removed(post, changes);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].touching);
  post->GetBody()->DestroyFixture(post);
  EXPECT_EQ(Sweep(), Lines{});
}

// A static box moved near a kinematic one, whether it was already close by (a neighbour whose box
// is kept) or far off (found where it went), touches it and then leaves it.
class StaticMovedTest : public KinematicSweepTest, public ::testing::WithParamInterface<float> {};

TEST_P(StaticMovedTest, AStaticBoxMovedOntoAndOffAKinematicOneTouchesAndLeaves) {
  b2Fixture* wall = Box(b2_staticBody, {GetParam(), 0});
  Box(b2_kinematicBody, {0, 0}, true);
  EXPECT_EQ(Sweep(), Lines{});
  for (auto [x, expected] : {std::pair{0.9f, Lines{"+"}}, {0.95f, Lines{}}, {GetParam(), Lines{"-"}}}) {
    MoveTo(wall, x);
    sweep.StaticMoved(wall->GetBody());
    EXPECT_EQ(Sweep(), expected) << "wall at " << x;
  }
}

INSTANTIATE_TEST_SUITE_P(From, StaticMovedTest, ::testing::Values(1.2f, 40.0f),
                         [](const auto& info) { return std::string(info.param < 2 ? "Near" : "FarOff"); });

TEST_F(KinematicSweepTest, AKinematicBoxFindsAStaticOneMovedIntoItsWayFromFarOff) {
  b2Fixture* wall = Box(b2_staticBody, {0, 40});
  b2Fixture* mover = Box(b2_kinematicBody, {-3, 0});
  MoveTo(wall, 3);
  sweep.StaticMoved(wall->GetBody());
  EXPECT_EQ(Sweep(), Lines{});
  MoveTo(mover, 2.2f);
  EXPECT_EQ(Sweep(), Lines{"+"});
}

TEST_F(KinematicSweepTest, AForgottenStaticBoxIsNotFoundAgain) {
  b2Fixture* post = Box(b2_staticBody, {0, 0});
  b2Fixture* mover = Box(b2_kinematicBody, {-3, 0});
  std::vector<KinematicSweep::Change> changes;
  sweep.Removed(post, changes);  // the fixture stays in the world, forgotten by the sweep
  for (float x : {-0.5f, 3.0f, 0.2f}) {
    MoveTo(mover, x);
    EXPECT_EQ(Sweep(), Lines{}) << "mover at " << x;
  }
}

// Kinematic boxes carried along together keep touching (or not) without being tested again; one
// that moves on its own is tested.
TEST_F(KinematicSweepTest, KinematicBoxesCarriedTogetherKeepTheirTouchUntested) {
  b2Fixture* a = Box(b2_kinematicBody, {0, 0});
  b2Fixture* b = Box(b2_kinematicBody, {0.9f, 0});
  b2Fixture* c = Box(b2_kinematicBody, {2.1f, 0});
  EXPECT_EQ(Sweep(), Lines{"+"});
  const uint64_t tests = sweep.PairTests();
  for (float x : {0.25f, 0.5f, 0.75f}) {
    MoveTo(a, x);
    MoveTo(b, x + 0.9f);
    MoveTo(c, x + 2.1f);
    EXPECT_EQ(Sweep(), Lines{});
  }
  EXPECT_EQ(sweep.PairTests(), tests);
  MoveTo(c, 1.9f);
  EXPECT_EQ(Sweep(), Lines{"+"});
}

// Two touching kinematic boxes: the pair is kept by the earlier one. Removing either ends it, and
// a box added in the removed one's place (which takes over its room) touches the one left.
class KinematicRemovalTest : public KinematicSweepTest, public ::testing::WithParamInterface<bool> {};

TEST_P(KinematicRemovalTest, RemovingEitherOfTwoTouchingKinematicBoxesEndsTheirTouch) {
  const bool removeEarlier = GetParam();
  {
    b2Fixture* earlier = Box(b2_kinematicBody, {0, 0});
    b2Fixture* later = Box(b2_kinematicBody, {0.9f, 0});
    ASSERT_EQ(Sweep(), Lines{"+"});
    b2Fixture* gone = removeEarlier ? earlier : later;
    b2Fixture* kept = removeEarlier ? later : earlier;
    std::vector<KinematicSweep::Change> changes;
    sweep.Removed(gone, changes);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].touching);
    world.DestroyBody(gone->GetBody());
    EXPECT_EQ(Sweep(), Lines{});

    b2Fixture* added = Box(b2_kinematicBody, removeEarlier ? b2Vec2(0, 0) : b2Vec2(0.9f, 0));
    EXPECT_EQ(Sweep(), Lines{"+"});
    changes.clear();
    sweep.Removed(kept, changes);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].other == added || changes[0].kinematic == added);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, KinematicRemovalTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "EarlierRemoved" : "LaterRemoved"); });

}  // namespace
}  // namespace engine
