// Bodies moved by their transforms at every step: the shapes they carry keep up with every change
// of the transform, and a body that leaves the world leaves the others moving as before.

#include <optional>
#include <tuple>

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

class MovingBodiesTest : public PhysicsTest {
 protected:
  /// Carries `o` up by 0.01 at each of `frames` frames, as a mover does.
  void Rise(GameObject* o, int frames) {
    for (int i = 0; i < frames; ++i) {
      o->transform()->Translate(0, 0.01f, 0);
      Frames(1);
    }
  }
  Collider2D* At(Vector2 p) { return Physics2D::OverlapCircle(p, 0.02f, LayerMask{~0u}); }
};

struct Change {
  const char* name;
  std::function<void(GameObject* box, GameObject* parent)> apply;
  std::optional<Vector2> nowInside;  // from the box's centre: outside the 1 x 1 box before the change
  Vector2 nowOutside;  // from the box's centre: inside before the change
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

// How a kinematic box is carried along at each frame: its shape may ride on its body untouched.
struct Motion {
  const char* name;
  Vector3 move;
  Vector3 turn;  // degrees about the box's own axes
};

void PrintTo(const Motion& m, std::ostream* os) { *os << m.name; }

class CarriedShapeTest : public MovingBodiesTest, public ::testing::WithParamInterface<std::tuple<Motion, Change>> {
 protected:
  void Carry(GameObject* box, int frames) {
    const Motion& m = std::get<0>(GetParam());
    for (int i = 0; i < frames; ++i) {
      box->transform()->Translate(m.move);
      box->transform()->Rotate(m.turn);
      Frames(1);
    }
  }
};

// A kinematic box is carried under its parent for a while, which lets its shape ride on the body
// untouched; then one step also scales or turns it otherwise, and that step's shape must show the
// change. A half turn about Z leaves the box's outline where it was, so the same points tell.
TEST_P(CarriedShapeTest, AChangeBesideTheMotionReachesTheShape) {
  const Change& c = std::get<1>(GetParam());
  GameObject* parent = Make("Parent", {0, 0});
  GameObject* box = Crate("Box", {0, 0}, {1, 1}, RigidbodyType2D::Kinematic);
  box->transform()->SetParent(parent->transform());
  Carry(box, 10);
  Collider2D* shape = box->GetComponent<Collider2D>();
  auto at = [&](std::optional<Vector2> offset) {
    return offset ? At(box->transform()->position().xy() + *offset) : shape;
  };
  ASSERT_EQ(at(c.nowOutside), shape);
  ASSERT_EQ(at(c.nowInside), c.nowInside ? nullptr : shape);

  box->transform()->Translate(std::get<0>(GetParam()).move);
  box->transform()->Rotate(std::get<0>(GetParam()).turn);
  c.apply(box, parent);
  Frames(1);
  EXPECT_EQ(at(c.nowInside), shape);
  EXPECT_EQ(at(c.nowOutside), nullptr);
  Carry(box, 3);
  EXPECT_EQ(at(c.nowInside), shape);
  EXPECT_EQ(at(c.nowOutside), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, CarriedShapeTest,
    ::testing::Combine(
        ::testing::Values(Motion{"Rising", {0, 0.01f, 0}, {}}, Motion{"TurningAboutZ", {}, {0, 0, 180}},
                          Motion{"RisingAndTurning", {0, 0.01f, 0}, {0, 0, 180}}),
        ::testing::Values(
            Change{"Scaled", [](GameObject* b, GameObject*) { b->transform()->SetLocalScale({2, 0.5f, 1}); },
                   Vector2{0.8f, 0}, {0, 0.4f}},
            Change{"ParentScaled", [](GameObject*, GameObject* p) { p->transform()->SetLocalScale({2, 0.5f, 1}); },
                   Vector2{0.8f, 0}, {0, 0.4f}},
            // A corner now where a side was, and a side where a corner was.
            Change{"TurnedAboutZ",
                   [](GameObject* b, GameObject*) { b->transform()->SetLocalEulerAngles({0, 0, 45}); },
                   Vector2{0.6f, 0}, {0.45f, 0.45f}},
            // Narrowed along X by the cosine of 60 degrees.
            Change{"TurnedAboutY",
                   [](GameObject* b, GameObject*) { b->transform()->SetLocalEulerAngles({0, 60, 0}); }, std::nullopt,
                   {0.4f, 0}},
            Change{"ReparentedUnderAScaledParent",
                   [](GameObject* b, GameObject*) {
                     GameObject* wide = GameObject::Create("Wide");
                     wide->transform()->SetLocalScale({2, 0.5f, 1});
                     b->transform()->SetParent(wide->transform());
                   },
                   Vector2{0.8f, 0}, {0, 0.4f}})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

struct Leaving {
  const char* name;
  std::function<void(GameObject* o)> apply;
  bool colliderStays;  // the object's collider stays in the world as a static one
  bool objectGone;     // the object itself is destroyed
};

void PrintTo(const Leaving& l, std::ostream* os) { *os << l.name; }

class LeavingBodyTest : public MovingBodiesTest, public ::testing::WithParamInterface<Leaving> {};

// Three rising boxes; the middle one's body leaves the world. The others go on following their
// transforms, and a collider left behind follows its own transform as a static one.
TEST_P(LeavingBodyTest, TheOtherBodiesGoOnFollowingTheirTransforms) {
  const Leaving& l = GetParam();
  std::vector<GameObject*> boxes;
  for (int i = 0; i < 3; ++i) boxes.push_back(Crate("Box", {3.0f * i, 0}, {1, 1}, RigidbodyType2D::Kinematic));
  for (GameObject* b : boxes) Rise(b, 1);
  l.apply(boxes[1]);
  Frames(1);
  if (l.objectGone) boxes[1] = nullptr;
  for (int i = 0; i < 5; ++i)
    for (GameObject* b : boxes)
      if (b) Rise(b, 1);
  for (GameObject* b : {boxes[0], boxes[2]}) {
    auto* rb = b->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb->position(), b->transform()->position().xy());
    EXPECT_EQ(At(b->transform()->position().xy() + Vector2{0, 0.45f}), b->GetComponent<Collider2D>());
  }
  if (l.objectGone) return;
  Collider2D* left = boxes[1]->GetComponent<Collider2D>();
  EXPECT_EQ(At(boxes[1]->transform()->position().xy() + Vector2{0, 0.45f}), l.colliderStays ? left : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeavingBodyTest,
    ::testing::Values(Leaving{"BodyDestroyed", [](GameObject* o) { Destroy(o->GetComponent<Rigidbody2D>()); }, true, false},
                      Leaving{"ObjectDeactivated", [](GameObject* o) { o->SetActive(false); }, false, false},
                      Leaving{"ObjectDestroyed", [](GameObject* o) { Destroy(o); }, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct Target {
  const char* name;
  RigidbodyType2D type;
  bool outOfTheWorld;  // the target is given while the object is inactive, which it then stops being
};

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class MoveTargetTest : public MovingBodiesTest, public ::testing::WithParamInterface<Target> {};

// A body given a target, its transform untouched, is there after the next step, and its transform
// and shape with it.
TEST_P(MoveTargetTest, TheBodyIsAtItsTargetAfterTheNextStep) {
  const Target& t = GetParam();
  GameObject* box = Crate("Box", {0, 0}, {1, 1}, t.type);
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  Frames(3);
  if (t.outOfTheWorld) box->SetActive(false);
  rb->MovePosition({2, 1});
  if (t.outOfTheWorld) box->SetActive(true);
  Frames(1);
  EXPECT_EQ(rb->position(), (Vector2{2, 1}));
  EXPECT_EQ(box->transform()->position().xy(), (Vector2{2, 1}));
  EXPECT_EQ(At({2, 1.45f}), box->GetComponent<Collider2D>());
}

INSTANTIATE_TEST_SUITE_P(Bodies, MoveTargetTest,
                         ::testing::Values(Target{"Kinematic", RigidbodyType2D::Kinematic, false},
                                           Target{"Dynamic", RigidbodyType2D::Dynamic, false},
                                           Target{"GivenOutOfTheWorld", RigidbodyType2D::Kinematic, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine::test
