// The circle overlap test keeps the static colliders near its last circle: whatever changes in the
// world after an answer, the next answer is the one a fresh search gives.

#include <functional>
#include <string>
#include <tuple>

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

constexpr Vector2 kPoint{0, 0};
constexpr float kRadius = 0.2f;
constexpr int kHidden = 31;                      // a layer the test's mask leaves out
const LayerMask kMask{~(1u << kHidden)};

struct Change {
  const char* name;
  // Adds to the world the first answer is given in.
  std::function<void()> build;
  // Changes it; the second answer follows one frame later.
  std::function<void()> change;
  const char* expected;    // the object found after the change; nullptr: none
  Vector2 point = kPoint;  // where the second test is made
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

GameObject* Named(const char* name) { return GameObject::Find(name); }
void Move(const char* name, Vector2 to) { Named(name)->transform()->SetPosition(to); }
void Hide(const char* name) { Named(name)->SetLayer(kHidden); }
void MakeBox(const char* name, Vector2 at, Vector2 size = {0.2f, 0.2f}) {
  GameObject* o = GameObject::Create(name);
  o->transform()->SetPosition(at);
  o->AddComponent<BoxCollider2D>()->SetSize(size);
}
const auto kNothing = [] {};

// Each change, with a few bodies that are not static (looked at one by one) and with many
// (searched for through the tree).
class OverlapQueryTest : public PhysicsTest, public ::testing::WithParamInterface<std::tuple<Change, int>> {};

TEST_P(OverlapQueryTest, AnswersAfterAChangeAsAFreshSearchWould) {
  const auto& [c, crates] = GetParam();
  // Ground just below the point, and bodies off to the side, as on a stage.
  Floor("Ground", {0, -0.6f}, {4, 1});
  for (int i = 0; i < crates; ++i)
    Crate("Crate" + std::to_string(i), {10.0f + 2 * i, 0}, {1, 1}, RigidbodyType2D::Kinematic);
  c.build();
  Frames(1);
  Collider2D* before = Physics2D::OverlapCircle(kPoint, kRadius, kMask);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->gameObject()->name(), "Ground");

  c.change();
  Frames(1);
  Collider2D* after = Physics2D::OverlapCircle(c.point, kRadius, kMask);
  if (!c.expected) {
    EXPECT_EQ(after, nullptr) << after->gameObject()->name();
    return;
  }
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->gameObject()->name(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OverlapQueryTest,
    ::testing::Combine(
        ::testing::Values(
            Change{"FarColliderMovedOntoThePoint", [] { MakeBox("Block", {3, 0}); },
                   [] {
                     Hide("Ground");
                     Move("Block", kPoint);
                   },
                   "Block"},
            Change{"ColliderMadeAtThePoint", kNothing,
                   [] {
                     Hide("Ground");
                     MakeBox("Block", kPoint);
                   },
                   "Block"},
            Change{"GroundMovedAway", kNothing, [] { Move("Ground", {0, -5}); }, nullptr},
            // Its box still touches the circle's box, but its shape no longer reaches the circle.
            Change{"GroundMovedJustClear", kNothing, [] { Move("Ground", {0, -0.75f}); }, nullptr},
            Change{"GroundShrunkClear", kNothing,
                   [] { Named("Ground")->GetComponent<BoxCollider2D>()->SetSize({4, 0.6f}); }, nullptr},
            Change{"GroundDisabled", kNothing, [] { Named("Ground")->GetComponent<Collider2D>()->SetEnabled(false); },
                   nullptr},
            Change{"GroundDestroyed", kNothing, [] { Destroy(Named("Ground")); }, nullptr},
            Change{"GroundOutOfTheMask", kNothing, [] { Hide("Ground"); }, nullptr},
            Change{"GroundMadeKinematic", kNothing,
                   [] { Named("Ground")->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic); },
                   "Ground"},
            Change{"GroundMadeKinematicAndMovedJustClear", kNothing,
                   [] {
                     Named("Ground")->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
                     Move("Ground", {0, -0.75f});
                   },
                   nullptr},
            Change{"KinematicCrateMovedOntoThePoint", kNothing,
                   [] {
                     Hide("Ground");
                     Move("Crate1", {0, 0.3f});
                   },
                   "Crate1"},
            // Near the first circle, among the same static colliders, but clear of the ground.
            Change{"PointMovedJustClear", kNothing, [] {}, nullptr, Vector2{0, 0.2f}},
            // Far from the first circle: beyond the static colliders kept around it.
            Change{"PointMovedToAnotherFloor", [] { MakeBox("Other", {6, 0}, {1, 1}); }, [] {},
                   "Other", Vector2{6, 0}}),
        ::testing::Values(3, 40)),
    [](const ::testing::TestParamInfo<std::tuple<Change, int>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param)) + "Bodies";
    });

}  // namespace
}  // namespace engine::test
