// Quiet colliders are visited only when their transforms, or ones above them, were set since the
// last step: every such change still reaches the shape, however long it sat still before.

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

struct Move {
  const char* name;
  // Moves the box (a static 1 x 1 collider under parent, under grand) so that its centre
  // ends at (3, 0).
  std::function<void(GameObject* box, GameObject* parent, GameObject* grand)> apply;
};

void PrintTo(const Move& m, std::ostream* os) { *os << m.name; }

class TouchedColliderTest : public PhysicsTest, public ::testing::WithParamInterface<Move> {
 protected:
  // Quiet colliders around, so that a step that sets a few transforms visits only theirs.
  TouchedColliderTest() {
    for (int i = 0; i < 12; ++i) Floor("Quiet", {-20.0f - 2.0f * i, 0}, {1, 1});
  }
  Collider2D* At(Vector2 p) { return Physics2D::OverlapCircle(p, 0.02f, LayerMask{~0u}); }
};

TEST_P(TouchedColliderTest, AMoveAfterQuietStepsReachesTheShape) {
  GameObject* grand = Make("Grand", {0, 0});
  GameObject* parent = Make("Parent", {0, 0});
  parent->transform()->SetParent(grand->transform());
  GameObject* box = Floor("Box", {0, 0}, {1, 1});
  box->transform()->SetParent(parent->transform());
  // Others that move at every step, so that the steps are not idle.
  GameObject* busy = Floor("Busy", {0, 10}, {1, 1});
  Frames(3);
  for (int i = 0; i < 5; ++i) {
    busy->transform()->Translate(0.1f, 0, 0);
    Frames(1);
  }
  Collider2D* shape = box->GetComponent<Collider2D>();
  ASSERT_EQ(At({0, 0}), shape);

  GetParam().apply(box, parent, grand);
  Frames(1);
  EXPECT_EQ(At({3, 0}), shape);
  EXPECT_EQ(At({0, 0}), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, TouchedColliderTest,
    ::testing::Values(Move{"Itself", [](GameObject* b, GameObject*, GameObject*) { b->transform()->SetPosition({3, 0, 0}); }},
                      Move{"Parent", [](GameObject*, GameObject* p, GameObject*) { p->transform()->Translate(3, 0, 0); }},
                      Move{"Grandparent",
                           [](GameObject*, GameObject*, GameObject* g) { g->transform()->Translate(3, 0, 0); }},
                      Move{"Reparented",
                           [](GameObject* b, GameObject*, GameObject*) {
                             GameObject* there = GameObject::Create("There");
                             there->transform()->SetPosition({3, 0, 0});
                             b->transform()->SetParent(there->transform(), false);
                           }},
                      Move{"ParentMovedThenBack",
                           [](GameObject* b, GameObject* p, GameObject*) {
                             // The parent's slot was listed before, at its first move after a step.
                             p->transform()->Translate(1, 0, 0);
                             p->transform()->Translate(-1, 0, 0);
                             b->transform()->Translate(3, 0, 0);
                           }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchedColliderTest, MovesPastWhatIsKeptForALaggingReaderStillReachTheShapes) {
  // A reader that never looks holds every change since it opened: the list overflows, and the
  // physics world looks at every collider instead.
  const uint32_t lagging = Transform::OpenTouchReader();
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 4; ++i) boxes.push_back(Floor("Box", {0, 2.0f * i}, {1, 1}));
  Frames(1);
  // A varying number of moves per step, so that the list overflows in the middle of one.
  int lost = 0;
  for (int step = 0; step < 300; ++step) {
    for (int i = 0; i <= step % 4; ++i) boxes[i]->transform()->Translate(1, 0, 0);
    Frames(1);
    for (GameObject* b : boxes) {
      const Vector2 centre = b->transform()->position().xy();
      if (At(centre) != b->GetComponent<Collider2D>() || At(centre - Vector2{0.75f, 0})) ++lost;
    }
  }
  Transform::CloseTouchReader(lagging);
  EXPECT_EQ(lost, 0) << "shapes left behind their transforms";
}

TEST_F(TouchedColliderTest, ACollidersThatJoinOrLeaveBetweenStepsAreSeen) {
  GameObject* busy = Floor("Busy", {0, 10}, {1, 1});
  Frames(2);
  GameObject* late = Floor("Late", {0, 0}, {1, 1});
  busy->transform()->Translate(0.1f, 0, 0);
  Frames(1);
  late->transform()->SetPosition({3, 0, 0});
  Frames(1);
  EXPECT_EQ(At({3, 0}), late->GetComponent<Collider2D>());
  busy->GetComponent<Collider2D>()->SetEnabled(false);
  late->transform()->SetPosition({5, 0, 0});
  Frames(1);
  EXPECT_EQ(At({5, 0}), late->GetComponent<Collider2D>());
  EXPECT_EQ(At(busy->transform()->position().xy()), nullptr);
}

}  // namespace
}  // namespace engine::test
