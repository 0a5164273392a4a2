// Distance and spring joints: limits, runtime changes, and what happens when bodies come and go.

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

// Players fills `a` and `b`, which start as null; call it before Gap or Rope, since both follow
// those pointers without a check.
class JointsTest : public PhysicsTest {
 protected:
  // Two floating players without gravity, the second `gap` to the right of the first.
  void Players(float gap) {
    a = Crate("A", {0, 0}, {0.5f, 0.5f});
    b = Crate("B", {gap, 0}, {0.5f, 0.5f});
    for (GameObject* o : {a, b}) o->GetComponent<Rigidbody2D>()->SetGravityScale(0);
  }
  float Gap() const { return Vector3::Distance(a->transform()->position(), b->transform()->position()); }
  // Ties A to B the way the rope code does: add, disable, set up, enable.
  DistanceJoint2D* Rope(float length) {
    auto* joint = a->AddComponent<DistanceJoint2D>();
    joint->SetEnabled(false);
    joint->connectedBody = b->GetComponent<Rigidbody2D>();
    // Must be off, or the joint would replace `length` with the current gap, as the rod test below
    // shows.
    joint->autoConfigureDistance = false;
    joint->distance = length;
    joint->maxDistanceOnly = true;
    joint->SetEnabled(true);
    return joint;
  }

  GameObject* a = nullptr;
  GameObject* b = nullptr;
};

struct RopeCase {
  const char* name;
  float gap;
  Vector2 push;  // velocity given to B after tying
  // Bounds for the smallest gap seen after settling; the largest is held to 2.01 in each case.
  float minGap, maxGap;
};

void PrintTo(const RopeCase& c, std::ostream* os) { *os << c.name; }

class RopeTest : public JointsTest, public ::testing::WithParamInterface<RopeCase> {};

TEST_P(RopeTest, HoldsThePairAtMostTwoApartAndLetsThemCloser) {
  const RopeCase& c = GetParam();
  Players(c.gap);
  Rope(2.0f);
  b->GetComponent<Rigidbody2D>()->SetVelocity(c.push);
  float most = 0, least = 1e9f;
  for (int i = 0; i < 100; ++i) {
    Frames(1);
    // The first ten frames, 0.2 s, are left out so that the pair starting 3 apart has been pulled
    // in to 2 before the gap is judged.
    if (i >= 10) {
      most = std::max(most, Gap());
      least = std::min(least, Gap());
    }
  }
  EXPECT_LE(most, 2.0f + 0.01f);
  EXPECT_GE(least, c.minGap);
  EXPECT_LE(least, c.maxGap);
}

// PushedTogether closes at 0.5 a second for 100 frames of 0.02 s, which is 1.0 in all, so the gap
// ends near 0.9, within 0.5 to 1.5. PushedApart covers the 1.0 of slack in 0.2 s and then pulls A
// along.
INSTANTIATE_TEST_SUITE_P(
    Gaps, RopeTest,
    ::testing::Values(RopeCase{"PulledInFromThree", 3.0f, {0, 0}, 1.99f, 2.01f},
                      RopeCase{"SlackAtOne", 1.0f, {0, 0}, 0.999f, 1.001f},
                      RopeCase{"PushedApart", 1.0f, {5, 0}, 0.99f, 2.01f},
                      RopeCase{"PushedTogether", 1.9f, {-0.5f, 0}, 0.5f, 1.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(JointsTest, AutoConfiguredDistanceJointIsARodAtTheCurrentDistance) {
  Players(1.5f);
  auto* joint = a->AddComponent<DistanceJoint2D>();
  joint->connectedBody = b->GetComponent<Rigidbody2D>();
  Frames(1);
  EXPECT_NEAR(joint->distance, 1.5f, 1e-4);
  b->GetComponent<Rigidbody2D>()->SetVelocity({-2, 0});
  // 30 frames at speed 2 would close 1.2 of the 1.5 gap if the joint were slack; a rod makes A
  // move along instead.
  Frames(30);
  EXPECT_NEAR(Gap(), 1.5f, 0.01f);
}

TEST_F(JointsTest, ConnectedBodySetLaterAndDistanceChangedByCodeArePickedUp) {
  Players(3.0f);
  auto* joint = a->AddComponent<DistanceJoint2D>();
  joint->autoConfigureDistance = false;
  joint->maxDistanceOnly = true;
  joint->distance = 2.0f;
  Frames(20);
  // Not yet connected: tied to the world where A was, so B drifts freely.
  EXPECT_NEAR(Gap(), 3.0f, 1e-3);

  joint->connectedBody = b->GetComponent<Rigidbody2D>();
  Frames(60);
  EXPECT_LE(Gap(), 2.01f);
  joint->distance = 1.0f;
  Frames(60);
  EXPECT_LE(Gap(), 1.01f);
}

TEST_F(JointsTest, JointComesBackWhenItsBodyDoesAndDropsWhenThePartnerIsDestroyed) {
  Players(3.0f);
  auto* joint = Rope(2.0f);
  Frames(1);
  ASSERT_TRUE(joint->IsInWorld());
  // Switching B off takes the joint out at once, without a frame in between; its return is checked
  // after a frame.
  b->SetActive(false);
  EXPECT_FALSE(joint->IsInWorld());
  b->SetActive(true);
  Frames(1);
  EXPECT_TRUE(joint->IsInWorld());

  Destroy(b);
  Frames(1);
  EXPECT_FALSE(joint->IsInWorld());
  // Not tied to the world instead: A moves freely.
  a->GetComponent<Rigidbody2D>()->SetVelocity({-10, 0});
  // One second at speed 10 takes A to about -10, while a rope of 2 to the world would stop it near
  // -2.
  Frames(50);
  EXPECT_LT(a->transform()->position().x, -5);
}

TEST_F(JointsTest, JointWithoutAConnectedBodyHoldsItsObjectNearWhereItWas) {
  GameObject* weight = Crate("Weight", {0, 0}, {0.5f, 0.5f});
  auto* joint = weight->AddComponent<DistanceJoint2D>();
  joint->autoConfigureDistance = false;
  joint->maxDistanceOnly = true;
  joint->distance = 2.0f;
  Frames(100);
  EXPECT_NEAR(weight->transform()->position().y, -2.0f, 0.02f);
}

TEST_F(JointsTest, SpringSettlesAtItsDistance) {
  Players(1.0f);
  auto* spring = a->AddComponent<SpringJoint2D>();
  spring->autoConfigureDistance = false;
  spring->connectedBody = b->GetComponent<Rigidbody2D>();
  spring->distance = 2.5f;
  spring->dampingRatio = 0.4f;
  spring->frequency = 1.5f;
  Frames(10);
  float early = Gap();
  // Ten more seconds are about 15 swings at frequency 1.5, enough for damping 0.4 to bring the gap
  // to rest.
  Frames(500);
  EXPECT_GT(early, 1.05f);
  EXPECT_NEAR(Gap(), 2.5f, 0.02f);
}

}  // namespace
}  // namespace engine::test
