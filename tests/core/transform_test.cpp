// Transform hierarchy and the rotation helpers.

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/core/engine.h"
#include "tests/core/core_fixture.h"

namespace engine::test {
namespace {

// Tolerance for positions and directions that went through float rotations; tests that read back
// angles pass a wider one.
constexpr float kEps = 1e-4f;

void ExpectNear(Vector3 actual, Vector3 expected, float eps = kEps) {
  EXPECT_NEAR(actual.x, expected.x, eps);
  EXPECT_NEAR(actual.y, expected.y, eps);
  EXPECT_NEAR(actual.z, expected.z, eps);
}

class TransformTest : public CoreTest {
 protected:
  Transform* Make(const std::string& name, Transform* parent = nullptr) {
    Transform* t = GameObject::Create(name)->transform();
    // Passing false keeps the local values, so a new child sits at its parent's origin with the
    // parent's rotation and scale.
    if (parent) t->SetParent(parent, false);
    return t;
  }
};

// Readers skip deriving a world pose while the stamp is unchanged: every change to the transform
// or to one above it must move the stamp on, and reading must not.
TEST_F(TransformTest, ChangeStampMovesOnWithEveryChangeAtOrAboveIt) {
  // A named change to one of three nested transforms. The same check on the lowest one's stamp
  // follows, whichever level was changed.
  struct Case {
    const char* what;
    std::function<void(Transform& grand, Transform& parent, Transform& self)> change;
  };
  const std::vector<Case> cases = {
      {"local position", [](Transform&, Transform&, Transform& t) { t.SetLocalPosition({1, 0, 0}); }},
      {"local rotation", [](Transform&, Transform&, Transform& t) { t.SetLocalEulerAngles({0, 0, 10}); }},
      {"local scale", [](Transform&, Transform&, Transform& t) { t.SetLocalScale({2, 1, 1}); }},
      {"world position", [](Transform&, Transform&, Transform& t) { t.SetPosition({3, 0, 0}); }},
      {"world rotation", [](Transform&, Transform&, Transform& t) { t.SetEulerAngles({0, 0, 5}); }},
      {"rotate", [](Transform&, Transform&, Transform& t) { t.Rotate(0, 0, 1); }},
      {"translate", [](Transform&, Transform&, Transform& t) { t.Translate(1, 0, 0); }},
      {"unparented", [](Transform&, Transform&, Transform& t) { t.SetParent(nullptr); }},
      {"reparented keeping its local values", [](Transform& g, Transform&, Transform& t) { t.SetParent(&g, false); }},
      {"the parent moved", [](Transform&, Transform& p, Transform&) { p.SetLocalPosition({0, 1, 0}); }},
      {"the grandparent turned", [](Transform& g, Transform&, Transform&) { g.Rotate(0, 0, 3); }},
      {"the parent was reparented", [](Transform&, Transform& p, Transform&) { p.SetParent(nullptr); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new chain for each case, so that a change such as unparenting does not affect the next
    // one.
    Transform* grand = Make("G");
    Transform* parent = Make("P", grand);
    parent->SetLocalPosition({5, 0, 0});
    Transform* self = Make("S", parent);
    grand->SetLocalPosition({0, 2, 0});  // the newest change is the top one's
    uint64_t before = self->ChangeStamp();
    (void)self->position();
    (void)self->lossyScale();
    EXPECT_EQ(self->ChangeStamp(), before) << "reading changes nothing";
    k.change(*grand, *parent, *self);
    // Readers compare stamps for equality, so a different value is what counts, not its size. This
    // also covers unparenting, where self no longer has the recently changed grandparent above it.
    EXPECT_NE(self->ChangeStamp(), before);
  }
}

// A reader keeps a world position between frames: what it is given must be what the transform
// asked for says now, through changes at or above it and a switch to another transform.
TEST_F(TransformTest, KeptPositionIsTheAskedTransformsPositionOfTheMoment) {
  Transform* parent = Make("P");
  Transform* probe = Make("Probe", parent);
  Transform* sibling = Make("Sibling", parent);
  probe->SetLocalPosition({0, -0.5f, 0});
  sibling->SetLocalPosition({1, 0, 0});
  // The changes build on each other: a step acts on the hierarchy as the earlier ones left it,
  // then names the transform to ask for.
  struct Step {
    const char* what;
    std::function<void()> change;
    Transform* asked;
  };
  const std::vector<Step> steps = {
      {"first read", [] {}, probe},
      {"nothing changed", [] {}, probe},
      {"the parent moved", [&] { parent->SetLocalPosition({4, 3, 0}); }, probe},
      {"the parent turned", [&] { parent->Rotate(0, 0, 90); }, probe},
      // Both children are untouched since the parent turned: they share its stamp.
      {"a sibling of the same stamp", [] {}, sibling},
      {"the probe itself moved", [&] { probe->SetLocalPosition({0, -1, 0}); }, probe},
      {"the parent was scaled", [&] { parent->SetLocalScale({2, 2, 1}); }, probe},
      {"the probe was unparented", [&] { probe->SetParent(nullptr, false); }, probe},
  };
  // One object serves all the steps, so a stale position would show. With the parent at (4, 3) and
  // turned by 90 degrees, the probe is at (4.5, 3) and the sibling at (4, 4): a reader that
  // compared the stamp alone would return the probe's place for the sibling.
  KeptPosition kept;
  for (const Step& s : steps) {
    s.change();
    EXPECT_EQ(kept.Of(*s.asked), s.asked->position()) << s.what;
  }
}

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
  Transform* parent = Make("P");
  parent->SetLocalPosition({10, 0, 0});
  parent->SetLocalEulerAngles({0, 0, 90});
  parent->SetLocalScale({2, 2, 1});
  Transform* child = Make("C", parent);
  child->SetLocalPosition({1, 0, 0});

  // Scale comes first, then rotation, then the offset: (1, 0) doubles to (2, 0), turns by 90
  // degrees to (0, 2) and moves by 10 to (10, 2).
  ExpectNear(child->position(), {10, 2, 0});
  EXPECT_NEAR(Quaternion::Angle(child->rotation(), Quaternion::Euler(0, 0, 90)), 0, 1e-3);

  child->SetPosition({7, 3, 0});
  ExpectNear(child->position(), {7, 3, 0});
  // Setting a world position undoes the parent's steps in reverse: (7, 3) less (10, 0) is (-3, 3),
  // turned back by 90 degrees (3, 3), halved (1.5, 1.5).
  ExpectNear(child->localPosition(), {1.5f, 1.5f, 0});

  // To face along the world axes under a parent turned by 90 degrees, the child has to store the
  // opposite turn.
  child->SetRotation(Quaternion::identity());
  EXPECT_NEAR(Quaternion::Angle(child->localRotation(), Quaternion::Euler(0, 0, -90)), 0, 1e-3);
}

// With true, the local position is recomputed to hold the world one: 1 - 5 = -4. With false, the
// local (1, 1) is kept and the world position becomes 5 + 1 = 6.
TEST_F(TransformTest, SetParentKeepsTheWorldPositionOnlyWhenAsked) {
  Transform* parent = Make("P");
  parent->SetLocalPosition({5, 5, 0});
  Transform* stays = Make("S");
  stays->SetLocalPosition({1, 1, 0});
  stays->SetParent(parent, true);
  ExpectNear(stays->position(), {1, 1, 0});
  ExpectNear(stays->localPosition(), {-4, -4, 0});

  Transform* moves = Make("M");
  moves->SetLocalPosition({1, 1, 0});
  moves->SetParent(parent, false);
  ExpectNear(moves->position(), {6, 6, 0});
  EXPECT_EQ(parent->childCount(), 2);
  EXPECT_EQ(parent->Find("M"), moves);

  // The new parent is already a child of this transform. Accepting it would make a loop that a
  // walk up the parents could not leave, so the call changes nothing.
  parent->SetParent(moves);
  EXPECT_EQ(parent->parent(), nullptr) << "a cycle is refused";
}

// Multiplied per axis from the bottom up: x is 1 * 0.5 * 2 = 1, y is 0.5 * 2 * 3 = 3, z is 4.
TEST_F(TransformTest, LossyScaleIsTheProductUpTheChain) {
  Transform* a = Make("A");
  a->SetLocalScale({2, 3, 1});
  Transform* b = Make("B", a);
  b->SetLocalScale({0.5f, 2, 1});
  Transform* c = Make("C", b);
  c->SetLocalScale({1, 0.5f, 4});
  ExpectNear(c->lossyScale(), {1, 3, 4});
}

struct EulerCase {
  Vector3 in;
  Vector3 out;  // what eulerAngles reads back
};

class EulerTest : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerTest, RoundTripsThroughAQuaternion) {
  const EulerCase& c = GetParam();
  Quaternion q = Quaternion::Euler(c.in);
  Vector3 back = q.eulerAngles();
  ExpectNear(back, c.out, 1e-2f);
  // Compares the rotations as well as the numbers, because different angle triples can describe
  // the same rotation.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(back), q), 0, 1e-2);
}

// Angles read back in the range from 0 up to 360, so -90 returns as 270, -20 as 340 and a full
// turn as 0.
INSTANTIATE_TEST_SUITE_P(
    Angles, EulerTest,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{0, 180, 0}, {0, 180, 0}},
                      EulerCase{{0, -180, 0}, {0, 180, 0}}, EulerCase{{0, 0, 90}, {0, 0, 90}},
                      EulerCase{{0, 0, -90}, {0, 0, 270}}, EulerCase{{30, 45, 60}, {30, 45, 60}},
                      EulerCase{{-20, 100, -150}, {340, 100, 210}}, EulerCase{{0, 360, 0}, {0, 0, 0}},
                      EulerCase{{0, -180, 30}, {0, 180, 30}}));

// The order shows in the results. In the first case X takes (0, 0, 1) to (0, -1, 0) and Y leaves
// that alone, whereas Y first would end at (1, 0, 0). In the second, Z takes X to Y and then X
// takes Y to Z.
TEST(QuaternionTest, EulerAppliesZThenXThenY) {
  Quaternion q = Quaternion::Euler(90, 90, 0);
  ExpectNear(q * Vector3{0, 0, 1}, {0, -1, 0});
  Quaternion zx = Quaternion::Euler(90, 0, 90);
  ExpectNear(zx * Vector3{1, 0, 0}, {0, 0, 1});
}

// A turn about Z alone takes a shorter path through Euler; it must give the general product's
// bits exactly, zero signs included (they show in dumped scenes), whatever the angle.
TEST(QuaternionTest, ATurnAboutZAloneHasTheBitsOfTheGeneralProduct) {
  // Compares bit patterns because float equality would hide what matters here: it treats 0 and -0
  // as equal, and NaN as unequal to itself.
  auto bits = [](Quaternion q) {
    return std::vector<uint32_t>{std::bit_cast<uint32_t>(q.x), std::bit_cast<uint32_t>(q.y),
                                 std::bit_cast<uint32_t>(q.z), std::bit_cast<uint32_t>(q.w)};
  };
  std::vector<float> angles = {0.0f, -0.0f, 10, -10, 90, -90, 179.99f, 180, -180, 270, 360, 720, 1e-30f, -1e-30f,
                               1e-45f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                               std::numeric_limits<float>::quiet_NaN()};
  // The list above has the edge cases, such as signed zeros, a denormal, infinity and NaN. This
  // sweep adds thousands of ordinary angles over several turns both ways.
  for (float a = -1000; a < 1000; a += 0.37f) angles.push_back(a);
  for (float z : angles) {
    SCOPED_TRACE(z);
    // The product Euler stands for, Y * X * Z, with the first two angles zero. Those factors are
    // kept because multiplying by them can still affect the sign of a zero.
    Quaternion general = (Quaternion::AngleAxis(0, {0, 1, 0}) * Quaternion::AngleAxis(0, {1, 0, 0}) *
                          Quaternion::AngleAxis(z, {0, 0, 1}))
                             .Normalized();
    EXPECT_EQ(bits(Quaternion::Euler(0, 0, z)), bits(general));
  }
}

TEST(QuaternionTest, AngleBetweenRotations) {
  struct Case {
    Vector3 a, b;
    float angle;
  };
  // Turns of -180 and 180 about Y give quaternions of opposite sign for the same rotation, so the
  // angle between them must be 0. From 30 to -30 it is 60.
  for (const Case& c : {Case{{0, 0, 0}, {0, 0, 90}, 90}, Case{{0, 0, 30}, {0, 0, -30}, 60},
                        Case{{0, -180, 0}, {0, 180, 0}, 0}, Case{{0, 0, 0}, {0, 180, 0}, 180},
                        Case{{10, 20, 30}, {10, 20, 30}, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(c.a), Quaternion::Euler(c.b)), c.angle, 1e-2);
  }
}

TEST(QuaternionTest, LerpTakesTheShortWayAndClamps) {
  Quaternion a = Quaternion::Euler(0, 0, 0), b = Quaternion::Euler(0, 0, 90);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 0, 45)), 0, 1e-2);
  // Factors beyond 0 to 1 are clamped to the nearer end, so 2 gives b and -1 gives a.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(a, b, 2.0f), b), 0, 1e-2);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(a, b, -1.0f), a), 0, 1e-2);
  // These two are 20 degrees apart across 180, but their quaternions have a negative dot product.
  // Blending them unchanged would cancel the Z parts and land at 0 degrees, so one has to be
  // negated first.
  Quaternion near = Quaternion::Euler(0, 0, 170), far = Quaternion::Euler(0, 0, -170);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Lerp(near, far, 0.5f), Quaternion::Euler(0, 0, 180)), 0, 1e-2);
}

TEST_F(TransformTest, RotateAndTranslateUseTheObjectsOwnAxes) {
  Transform* t = Make("T");
  t->SetLocalEulerAngles({0, -180, 0});
  ExpectNear(t->right(), {-1, 0, 0});
  // The half turn about Y points the object's own X along world -X, so moving by +1 ends at -1.
  t->Translate(1, 0, 0);
  ExpectNear(t->position(), {-1, 0, 0});

  t->Rotate(0, 0, 90);
  // The turn is about the own Z axis, which faces away after the half turn: X now points up.
  ExpectNear(t->right(), {0, 1, 0});
  ExpectNear(t->eulerAngles(), {0, 180, 90}, 1e-2f);
  // Own X points up after the turn, so this adds 2 to the world y and leaves x at -1.
  t->Translate(2, 0, 0);
  ExpectNear(t->position(), {-1, 2, 0});

  Transform* parent = Make("P");
  parent->SetLocalEulerAngles({0, 0, 90});
  Transform* child = Make("C", parent);
  // The child has no rotation of its own, but its axes turn with the parent: one unit along X goes
  // up in the world while the local position reads (1, 0, 0).
  child->Translate(1, 0, 0);
  ExpectNear(child->position(), {0, 1, 0});
  ExpectNear(child->localPosition(), {1, 0, 0});
}

}  // namespace
}  // namespace engine::test
