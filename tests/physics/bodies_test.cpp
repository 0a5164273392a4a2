// Bodies and colliders following their objects: types, mass, transforms, shapes and overlap tests.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

// Builds small scenes of crates and floors, steps them with Frames and checks that the physics
// world and the objects' transforms agree. A test changes a body, collider, material or transform,
// then looks either at once, where the change must act immediately, or after the next step.
// Point-like OverlapCircle queries show where a shape really is in the world, while BodyCount
// shows what has joined or left it. A frame is 0.02 seconds, from which the expected distances
// follow.
class BodiesTest : public PhysicsTest {};

// Sets one bit per layer number: {0} gives 1 and {3, 4} gives 8 + 16 = 24. An empty list gives a
// mask that matches no layer.
LayerMask Layers(std::initializer_list<int> layers) {
  LayerMask m;
  for (int l : layers) m.value |= 1u << l;
  return m;
}

struct TypeChange {
  const char* name;
  RigidbodyType2D from;
  bool massFirst;  // SetMass before SetBodyType
};

// GoogleTest finds this by its parameter type and prints the case's name in failures instead of
// its raw bytes.
void PrintTo(const TypeChange& c, std::ostream* os) { *os << c.name; }

class TypeChangeTest : public BodiesTest, public ::testing::WithParamInterface<TypeChange> {};

TEST_P(TypeChangeTest, ABodyHeldInPlaceFallsOnceMadeDynamicWithItsMass) {
  const TypeChange& c = GetParam();
  GameObject* block = Crate("Block", {0, 5}, {1, 1}, c.from);
  auto* rb = block->GetComponent<Rigidbody2D>();
  Frames(10);
  // Neither a static nor a kinematic body feels gravity, so the height must be exactly the
  // starting one.
  EXPECT_EQ(block->transform()->position().y, 5);

  // The mass is set on either side of the type change, since a change of type must not lose a mass
  // given before it.
  if (c.massFirst) rb->SetMass(0.5f);
  rb->SetBodyType(RigidbodyType2D::Dynamic);
  if (!c.massFirst) rb->SetMass(0.5f);
  // Starts from rest, so the speed checked below comes from the impulse alone.
  rb->SetVelocity({0, 0});
  rb->AddForce({1, 0}, ForceMode2D::Impulse);
  // An impulse of 1 on the set mass of 0.5, whatever the collider's area would give.
  EXPECT_NEAR(rb->velocity().x, 2, 1e-4);
  Frames(10);
  EXPECT_LT(block->transform()->position().y, 4.85f);
  // Ten frames are 0.2 seconds; at a speed of 2 the block gets about 0.4 along.
  EXPECT_GT(block->transform()->position().x, 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Types, TypeChangeTest,
                         ::testing::Values(TypeChange{"StaticTypeThenMass", RigidbodyType2D::Static, false},
                                           TypeChange{"StaticMassThenType", RigidbodyType2D::Static, true},
                                           TypeChange{"KinematicTypeThenMass", RigidbodyType2D::Kinematic, false},
                                           TypeChange{"KinematicMassThenType", RigidbodyType2D::Kinematic, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodiesTest, ADynamicBodyMadeStaticStopsWhereItIs) {
  GameObject* block = Crate("Block", {0, 5});
  Frames(10);
  auto* rb = block->GetComponent<Rigidbody2D>();
  rb->SetBodyType(RigidbodyType2D::Static);
  // Read after the switch and compared exactly: the block was falling until then and may not drift
  // any further.
  float y = block->transform()->position().y;
  Frames(10);
  EXPECT_EQ(block->transform()->position().y, y);
  EXPECT_EQ(rb->velocity(), (Vector2{0, 0}));
}

TEST_F(BodiesTest, SettingsMadeWhileInactiveApplyWhenTheObjectComesBack) {
  GameObject* ball = Crate("Ball", {0, 0});
  ball->SetActive(false);
  auto* rb = ball->GetComponent<Rigidbody2D>();
  // The object is inactive here, so both values must be kept and applied when it comes back: 150 /
  // 10 gives a speed of 15, and with no gravity five frames carry it 15 * 0.1 = 1.5 up.
  rb->SetMass(10);
  rb->SetGravityScale(0);
  ball->SetActive(true);
  rb->AddForce({0, 150}, ForceMode2D::Impulse);
  EXPECT_NEAR(rb->velocity().y, 15, 1e-3);
  Frames(5);
  EXPECT_NEAR(ball->transform()->position().y, 15 * 0.1f, 1e-3);
}

TEST_F(BodiesTest, DeactivatingOrDestroyingTakesTheBodyOutAtOnce) {
  LayerMask all{~0u};
  GameObject* crate = Crate("Crate", {0, 0});
  GameObject* floor = Floor("Floor", {5, 0}, {1, 1});
  Frames(1);
  int bodies = physics->BodyCount();

  crate->SetActive(false);
  // No frame runs between SetActive and these checks; the body has to leave and return within the
  // call.
  EXPECT_EQ(physics->BodyCount(), bodies - 1);
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f, all), nullptr);
  crate->SetActive(true);
  EXPECT_EQ(physics->BodyCount(), bodies);
  // Asks at the crate's present position, as it has fallen a little during the first frame.
  EXPECT_EQ(Physics2D::OverlapCircle(crate->transform()->position().xy(), 0.1f, all),
            crate->GetComponent<Collider2D>());

  Destroy(floor);
  // The query must miss the floor straight after Destroy; the body count is compared after one
  // more frame. The crate is back by then, so just the floor is missing from it.
  EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f, all), nullptr);
  Frames(1);
  EXPECT_EQ(physics->BodyCount(), bodies - 1);
}

TEST_F(BodiesTest, DisablingAColliderTakesItsShapeOutButKeepsTheBody) {
  GameObject* crate = Crate("Crate", {0, 0});
  auto* box = crate->GetComponent<BoxCollider2D>();
  box->SetEnabled(false);
  EXPECT_FALSE(box->HasShapes());
  // Again without a frame: queries stop finding the shape at once, while the body stays in the
  // world.
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f, LayerMask{~0u}), nullptr);
  EXPECT_TRUE(crate->GetComponent<Rigidbody2D>()->IsInWorld());
  box->SetEnabled(true);
  EXPECT_TRUE(box->HasShapes());
}

struct OverlapCase {
  const char* name;
  // Layer numbers, turned into mask bits by the test.
  std::vector<int> mask;
  const char* expected;  // nullptr: none
};

void PrintTo(const OverlapCase& c, std::ostream* os) { *os << c.name; }

class OverlapTest : public BodiesTest, public ::testing::WithParamInterface<OverlapCase> {};

TEST_P(OverlapTest, FindsOnlyCollidersOnTheMasksLayersSolidOnesFirst) {
  // Three colliders under the circle: a trigger on layer 3 (made first), ground on 3, a crate on 4.
  GameObject* zone = Floor("Zone", {0, 0}, {2, 2});
  zone->GetComponent<Collider2D>()->SetIsTrigger(true);
  zone->SetLayer(3);
  Floor("Ground", {0, -0.5f}, {4, 1})->SetLayer(3);
  Floor("Crate", {0.5f, 0}, {1, 1})->SetLayer(4);
  Floor("Far", {10, 0}, {1, 1})->SetLayer(5);

  LayerMask mask;
  for (int l : GetParam().mask) mask.value |= 1u << l;
  // The circle covers 0 to 0.4 on both axes. It lies within Zone and Crate and just reaches the
  // top edge of Ground at y = 0; Far is well out of reach.
  Collider2D* hit = Physics2D::OverlapCircle({0.2f, 0.2f}, 0.2f, mask);
  if (!GetParam().expected) {
    EXPECT_EQ(hit, nullptr);
    return;
  }
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->gameObject()->name(), GetParam().expected);
}

// Destroys its target from FixedUpdate and counts the world's bodies in the Update after that
// step: the world must not have waited for the end of the frame.
class DestroyerInFixedUpdate : public Behaviour {
 public:
  GameObject* target = nullptr;
  PhysicsSystem* physics = nullptr;
  // -1 means not counted yet, so just the first Update after the step records a number.
  int bodiesAfterStep = -1;
  void FixedUpdate() override {
    if (target) Destroy(target);
    // Cleared so that later fixed steps do not destroy the same object again.
    target = nullptr;
  }
  void Update() override {
    if (bodiesAfterStep < 0) bodiesAfterStep = physics->BodyCount();
  }
};

struct DestroyCase {
  const char* name;
  bool destroyParent;  // destroy the floor's parent rather than the floor
};

void PrintTo(const DestroyCase& c, std::ostream* os) { *os << c.name; }

class DestroyInStepTest : public BodiesTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyInStepTest, AColliderDestroyedInFixedUpdateIsOutOfThatStep) {
  // The holder has no collider or body of its own, so destroying it or the floor takes the same
  // single body out of the world.
  GameObject* holder = Make("Holder", {0, 0});
  GameObject* floor = Floor("Floor", {5, 0}, {1, 1});
  floor->transform()->SetParent(holder->transform());
  // Lets the floor settle into the world before the bodies are counted. The destroyer added
  // afterwards has no body and does not change the count.
  Frames(2);
  const int bodies = physics->BodyCount();
  auto* destroyer = Make("Destroyer", {0, 0})->AddComponent<DestroyerInFixedUpdate>();
  destroyer->target = GetParam().destroyParent ? holder : floor;
  destroyer->physics = physics.get();
  Frames(1);
  EXPECT_EQ(destroyer->bodiesAfterStep, bodies - 1);
}

INSTANTIATE_TEST_SUITE_P(Targets, DestroyInStepTest,
                         ::testing::Values(DestroyCase{"TheObject", false}, DestroyCase{"ItsParent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A material given to a collider already in the world, or a change to the fields of the one it
// has, reaches its fixtures before the next step: the floor's, or the falling ball's own, whose
// shape rides on its body.
struct MaterialEdit {
  const char* name;
  bool editFields;  // change the fields of the material it has rather than give it one
  // Edits the ball's material and leaves the floor's alone: one bouncy side of a contact is enough
  // for a bounce.
  bool onBall = false;
};

void PrintTo(const MaterialEdit& c, std::ostream* os) { *os << c.name; }

class MaterialEditTest : public BodiesTest, public ::testing::WithParamInterface<MaterialEdit> {};

TEST_P(MaterialEditTest, ABallBouncesOffAFloorMadeBouncyAfterItEnteredTheWorld) {
  auto* floor = Floor("Floor", {0, 0}, {4, 1})->GetComponent<Collider2D>();
  auto* ball = Crate("Ball", {0, 4}, {0.5f, 0.5f})->GetComponent<Rigidbody2D>();
  auto* edited = GetParam().onBall ? ball->GetComponent<Collider2D>() : floor;
  auto material = std::make_shared<PhysicsMaterial2D>();
  // The collider shares this material with the test, so the later write to bounciness changes the
  // very object the collider holds.
  if (GetParam().editFields) edited->SetSharedMaterial(material);
  // Both shapes are in the world by now, with the ball still in the air, so the edit comes before
  // the first contact.
  Frames(3);
  if (GetParam().editFields)
    material->bounciness = 0.8f;
  else
    edited->SetSharedMaterial(std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{0.4f, 0.8f}));
  // Keeps the highest upward speed of the next 80 frames. A ball that merely lands stays near 0,
  // so a value above 2 needs a real bounce.
  float fastestUp = 0;
  for (int i = 0; i < 80; ++i) {
    Frames(1);
    fastestUp = std::max(fastestUp, ball->velocity().y);
  }
  EXPECT_GT(fastestUp, 2);
}

INSTANTIATE_TEST_SUITE_P(Edits, MaterialEditTest,
                         ::testing::Values(MaterialEdit{"GivenOne", false}, MaterialEdit{"FieldsOfItsOwn", true},
                                           MaterialEdit{"FieldsOfTheBallsOwn", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// On layer 3 the trigger Zone was made before Ground, yet the solid Ground wins. On layers 3 and 4
// Ground and Crate are both solid, and Ground wins as the one made first.
INSTANTIATE_TEST_SUITE_P(Masks, OverlapTest,
                         ::testing::Values(OverlapCase{"NoLayers", {}, nullptr},
                                           OverlapCase{"SolidBeatsTrigger", {3}, "Ground"},
                                           OverlapCase{"OtherLayer", {4}, "Crate"},
                                           OverlapCase{"EarliestOfSolids", {3, 4}, "Ground"},
                                           OverlapCase{"OnlyFarLayer", {5}, nullptr},
                                           OverlapCase{"TriggerWhenAlone", {3, 6}, "Ground"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodiesTest, OverlapCircleOnlyTouchesAtTheShapesEdge) {
  Floor("Ground", {0, 0}, {2, 2});
  Frames(1);
  // The top edge is at y = 1. A circle of radius 0.2 at 1.15 reaches down to 0.95 and overlaps; at
  // 1.25 it reaches 1.05 and misses.
  EXPECT_NE(Physics2D::OverlapCircle({0, 1.15f}, 0.2f, Layers({0})), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({0, 1.25f}, 0.2f, Layers({0})), nullptr);
}

// A facing flip (half turn about Y) mirrors the shape, for a static collider and one on a body.
struct FlipCase {
  const char* name;
  bool onBody;
};

void PrintTo(const FlipCase& c, std::ostream* os) { *os << c.name; }

class FacingFlipTest : public BodiesTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(FacingFlipTest, HalfTurnAboutYMirrorsAPolygon) {
  GameObject* spike = Make("Spike", {0, 0});
  if (GetParam().onBody) spike->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  spike->AddComponent<PolygonCollider2D>()->SetPoints({{0, 0}, {2, 0}, {0, 1}});
  Frames(1);
  LayerMask all{~0u};
  // The slanted side is at y = 0.25 where x is 1.5, so (1.5, 0.1) lies inside the triangle and its
  // mirror image at x = -1.5 outside. After the half turn the two swap.
  EXPECT_NE(Physics2D::OverlapCircle({1.5f, 0.1f}, 0.05f, all), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({-1.5f, 0.1f}, 0.05f, all), nullptr);

  spike->transform()->SetLocalRotation(Quaternion(0, 1, 0, 0));
  Frames(1);
  EXPECT_EQ(Physics2D::OverlapCircle({1.5f, 0.1f}, 0.05f, all), nullptr);
  EXPECT_NE(Physics2D::OverlapCircle({-1.5f, 0.1f}, 0.05f, all), nullptr);
  // The physics step must not flatten the object's rotation to a plain turn about Z, which would
  // lose the flip.
  EXPECT_EQ(spike->transform()->rotation(), Quaternion(0, 1, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(Holders, FacingFlipTest,
                         ::testing::Values(FlipCase{"Static", false}, FlipCase{"KinematicBody", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Shape fields set by game code on a collider already in the world reach the world by the next
// step, static or on a body, whatever the transform does meanwhile.
struct ShapeEdit {
  const char* name;
  bool onBody;
  std::function<Collider2D*(GameObject*)> make;
  // Casts the collider to the type that make added, so the two functions of a case must agree on
  // it.
  std::function<void(Collider2D*)> edit;
  std::optional<Vector2> newlyInside;  // outside the first shape, inside the edited one
  std::optional<Vector2> nowOutside;   // inside the first shape, outside the edited one
};

void PrintTo(const ShapeEdit& c, std::ostream* os) { *os << c.name; }

class ShapeEditTest : public BodiesTest, public ::testing::WithParamInterface<ShapeEdit> {};

TEST_P(ShapeEditTest, TheEditedShapeIsInTheWorldAtTheNextStep) {
  const ShapeEdit& c = GetParam();
  GameObject* o = Make("Shape", {0, 0});
  if (c.onBody) o->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  Collider2D* collider = c.make(o);
  Frames(3);
  LayerMask all{~0u};
  // A point the case leaves out yields the collider itself, and the checks below then expect just
  // that, so a missing point passes without a query.
  auto at = [&](std::optional<Vector2> p) { return p ? Physics2D::OverlapCircle(*p, 0.05f, all) : collider; };
  // Both points are checked before the edit as well; without that, a hit or a miss afterwards
  // would not show that the edit caused it.
  ASSERT_EQ(at(c.newlyInside), c.newlyInside ? nullptr : collider);
  ASSERT_EQ(at(c.nowOutside), collider);

  c.edit(collider);
  Frames(1);
  EXPECT_EQ(at(c.newlyInside), collider);
  EXPECT_EQ(at(c.nowOutside), c.nowOutside ? nullptr : collider);
}

// The box becomes 4 by 0.2, so it reaches 2 sideways and 0.1 upwards: (1.8, 0) comes in and (0,
// 0.4) drops out. The edited triangle is 0.9 high at x = 2.8, so (2.8, 0.5) is inside it. A circle
// that shrinks gains no point and one that grows loses none, hence the std::nullopt in those
// cases.
INSTANTIATE_TEST_SUITE_P(
    Fields, ShapeEditTest,
    ::testing::Values(
        ShapeEdit{"BoxSize", false, [](GameObject* o) { return o->AddComponent<BoxCollider2D>(); },
                  [](Collider2D* c) { static_cast<BoxCollider2D*>(c)->SetSize({4, 0.2f}); }, Vector2{1.8f, 0},
                  Vector2{0, 0.4f}},
        ShapeEdit{"BoxSizeOnABody", true, [](GameObject* o) { return o->AddComponent<BoxCollider2D>(); },
                  [](Collider2D* c) { static_cast<BoxCollider2D*>(c)->SetSize({4, 0.2f}); }, Vector2{1.8f, 0},
                  Vector2{0, 0.4f}},
        ShapeEdit{"CircleRadius", false, [](GameObject* o) { return o->AddComponent<CircleCollider2D>(); },
                  [](Collider2D* c) { static_cast<CircleCollider2D*>(c)->SetRadius(0.2f); }, std::nullopt, Vector2{0, 0.4f}},
        ShapeEdit{"CircleRadiusOnABody", true, [](GameObject* o) { return o->AddComponent<CircleCollider2D>(); },
                  [](Collider2D* c) { static_cast<CircleCollider2D*>(c)->SetRadius(2); }, Vector2{1.5f, 0}, std::nullopt},
        ShapeEdit{"PolygonPoints", true, [](GameObject* o) { return o->AddComponent<PolygonCollider2D>(); },
                  [](Collider2D* c) { static_cast<PolygonCollider2D*>(c)->SetPoints({{1, 0}, {3, 0}, {3, 1}}); },
                  Vector2{2.8f, 0.5f}, Vector2{0, 0}},
        ShapeEdit{"Offset", false, [](GameObject* o) { return o->AddComponent<CircleCollider2D>(); },
                  [](Collider2D* c) { c->SetOffset({3, 0}); }, Vector2{3, 0}, Vector2{0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodiesTest, ASpinningMirroredBodyStaysMirrored) {
  GameObject* wheel = Crate("Wheel", {0, 0}, {2, 0.5f});
  wheel->transform()->SetLocalRotation(Quaternion(0, 1, 0, 0));
  auto* rb = wheel->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  // Without drag the spin holds its speed: 50 frames are one second, which makes a turn of 90
  // degrees.
  rb->SetAngularDrag(0);
  rb->SetAngularVelocity(90);
  Frames(50);
  Quaternion r = wheel->transform()->rotation();
  Vector3 right = r * Vector3::right(), up = r * Vector3::up();
  // The Z part of right x up is 1 for a plain turn about Z and -1 for a mirrored one, whatever the
  // angle, so its sign alone shows whether the flip survived.
  EXPECT_LT(right.x * up.y - right.y * up.x, 0) << "the flip was lost";
  // A turn of 90 degrees about Z in the world: the mirrored right axis (-1, 0) now points down.
  EXPECT_NEAR(right.x, 0, 0.02f);
  EXPECT_NEAR(right.y, -1, 0.02f);
}

TEST_F(BodiesTest, ATurnAboutYNarrowsTheShapeByItsCosine) {
  GameObject* blade = Floor("Blade", {0, 0}, {2, 0.2f});
  blade->transform()->SetLocalEulerAngles({0, 60, 0});
  Frames(1);
  LayerMask all{~0u};
  // The half width of 1 shrinks to cos 60 = 0.5 of itself, so 0.45 is inside the blade and 0.6
  // outside.
  EXPECT_NE(Physics2D::OverlapCircle({0.45f, 0}, 0.01f, all), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({0.6f, 0}, 0.01f, all), nullptr);
}

// A static collider is looked at again only when a transform it depends on changed: one moved
// under another object follows that object's moves from then on, however quiet the world was.
TEST_F(BodiesTest, AStaticColliderFollowsTheObjectItWasMovedUnder) {
  GameObject* floor = Floor("Floor", {0, 0}, {2, 1});
  GameObject* holder = Make("Holder", {0, 0});
  Frames(5);
  // Both objects are at the origin, so this changes the floor's parent without moving it; the
  // frames before and after let the world go quiet.
  floor->transform()->SetParent(holder->transform());
  Frames(5);
  // The floor's own local position is untouched; it gets to x = 10 through its new parent alone.
  holder->transform()->SetPosition({10, 0, 0});
  Frames(1);
  LayerMask all{~0u};
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f, all), nullptr);
  EXPECT_NE(Physics2D::OverlapCircle({10, 0}, 0.1f, all), nullptr);
}

// A collider on a body is looked at every step, whichever colliders came or went before it: its
// shapes follow its object's moves on the body after an earlier collider was destroyed.
TEST_F(BodiesTest, AColliderOnABodyFollowsItsObjectAfterAnEarlierColliderWentAway) {
  GameObject* first = Floor("First", {-20, 0}, {1, 1});
  GameObject* body = Make("Body", {0, 0});
  body->AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  GameObject* arm = Make("Arm", {0, 0});
  // The arm has no Rigidbody2D, so its box belongs to the body of its parent.
  arm->transform()->SetParent(body->transform());
  arm->AddComponent<BoxCollider2D>()->SetSize({1, 1});
  Floor("Last", {20, 0}, {1, 1});
  Frames(2);
  // This collider was made before the arm's, and Last after it, so its removal leaves the arm's
  // with one fewer ahead of it and one still behind.
  Destroy(first);
  Frames(2);
  // Moves the arm relative to a body that itself stays put, so the shape has to shift on the body.
  arm->transform()->SetLocalPosition({5, 0, 0});
  Frames(1);
  LayerMask all{~0u};
  EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f, all), nullptr);
  EXPECT_EQ(Physics2D::OverlapCircle({5, 0}, 0.1f, all), arm->GetComponent<BoxCollider2D>());
}

// Changing the floor's transform reaches the world before the next step, also for a box that
// has come to rest on it (Box2D lets resting bodies sleep).
struct FloorChange {
  const char* name;
  Vector3 position;
  Vector3 scale;
  bool falls;  // the box ends well below the floor
  // Contacts counted over the whole test, including the box's first landing, so the least possible
  // here is 1.
  int enters;
  int exits;
};

void PrintTo(const FloorChange& c, std::ostream* os) { *os << c.name; }

class FloorChangeTest : public BodiesTest, public ::testing::WithParamInterface<FloorChange> {};

TEST_P(FloorChangeTest, TheRestingBoxFollowsTheFloor) {
  GameObject* floor = Floor("Floor", {0, 0}, {4, 1});
  auto* floorSide = floor->AddComponent<Recorder>();
  GameObject* box = Crate("Box", {1, 1.5f});
  Frames(150);
  // At rest the box's centre is at the floor's top, 0.5, plus half the box, 0.5.
  ASSERT_NEAR(box->transform()->position().y, 1, 0.02f);

  // Position and scale are both set before the next frame, so the world takes them up as one
  // change.
  floor->transform()->SetLocalPosition(GetParam().position);
  floor->transform()->SetLocalScale(GetParam().scale);
  Frames(60);

  if (GetParam().falls)
    EXPECT_LT(box->transform()->position().y, -3);
  else
    EXPECT_NEAR(box->transform()->position().y, GetParam().position.y + 1, 0.05f);
  EXPECT_EQ(floorSide->Count("CollisionEnter"), GetParam().enters);
  EXPECT_EQ(floorSide->Count("CollisionExit"), GetParam().exits);
}

// The box stands over x from 0.5 to 1.5 on a floor reaching 2 to each side. At 0.9 the floor still
// reaches 1.8 and holds it, with the contact unbroken. At 0.16 it reaches 0.32, short of the box,
// and at 0 nothing is left to stand on, so the box falls and its contact ends.
INSTANTIATE_TEST_SUITE_P(
    Changes, FloorChangeTest,
    // Lowering drops the box clear of the floor, so it lands a second time.
    ::testing::Values(FloorChange{"Lowered", {0, -1, 0}, {1, 1, 1}, false, 2, 1},
                      FloorChange{"SlightlyNarrower", {0, 0, 0}, {0.9f, 1, 1}, false, 1, 0},
                      FloorChange{"ShrunkFromUnderIt", {0, 0, 0}, {0.16f, 1, 1}, true, 1, 1},
                      FloorChange{"ScaledToNothing", {0, 0, 0}, {0, 1, 1}, true, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BodiesTest, AFloorShrinkingStepByStepUnderTheBoxReportsNoNewContacts) {
  GameObject* floor = Floor("Floor", {0, 0}, {4, 1});
  auto* floorSide = floor->AddComponent<Recorder>();
  Crate("Box", {0, 1.5f});
  Frames(100);
  for (int i = 0; i < 10; ++i) {
    // The scale goes from 1 to 0.55, so the floor still reaches 1.1 to each side at the end and
    // the box stays supported throughout.
    floor->transform()->SetLocalScale({1 - 0.05f * static_cast<float>(i), 1, 1});
    Frames(1);
  }
  // The single entry is the landing. Losing and remaking the contact on a resize would add exits
  // and enters.
  EXPECT_EQ(floorSide->Summary(), (std::vector<std::string>{"CollisionEnter:Box"}));
}

TEST_F(BodiesTest, MovedTransformMovesTheBodyAndVelocitySurvives) {
  GameObject* ball = Crate("Ball", {0, 0});
  auto* rb = ball->GetComponent<Rigidbody2D>();
  rb->SetGravityScale(0);
  rb->SetVelocity({1, 0});
  Frames(1);
  ball->transform()->SetPosition({10, 3, 0});
  Frames(1);
  // The frame takes over the new position first and then moves the ball by 1 * 0.02, hence 10.02.
  // The jump itself must not count as speed.
  EXPECT_NEAR(ball->transform()->position().x, 10.02f, 1e-4);
  EXPECT_NEAR(ball->transform()->position().y, 3, 1e-4);
  EXPECT_NEAR(rb->position().x, 10.02f, 1e-4);
  EXPECT_NEAR(rb->velocity().x, 1, 1e-4);
}

TEST_F(BodiesTest, ComponentsEnabledBeforeTheSystemJoinItWhenItIsMade) {
  // Removes the physics system, so the objects below are enabled while there is none to join.
  physics.reset();
  Floor("Ground", {0, 0}, {10, 1});
  GameObject* box = Crate("Box", {0, 2});
  GameObject* sleeping = Crate("Inactive", {3, 2});
  sleeping->SetActive(false);
  physics = std::make_unique<PhysicsSystem>(*engine);
  // Ground and Box; the inactive crate has to wait until it is activated, and then makes three.
  EXPECT_EQ(physics->BodyCount(), 2);
  Frames(100);
  EXPECT_NEAR(box->transform()->position().y, 1, 0.02f);
  sleeping->SetActive(true);
  EXPECT_EQ(physics->BodyCount(), 3);
}

TEST_F(BodiesTest, ARunOfTheSameInputsEndsInTheSameWorld) {
  // Places everything by formula, with no random numbers: box 5, for example, starts at x = 0.6
  // and y = 5.5. The boxes drop in four columns and pile up, so many contacts feed into the final
  // positions.
  auto run = [this] {
    Floor("Ground", {0, 0}, {20, 1});
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 12; ++i)
      boxes.push_back(Crate("Box", {static_cast<float>(i % 4) * 0.6f, 2 + static_cast<float>(i) * 0.7f}, {0.5f, 0.5f}));
    Frames(120);
    std::vector<Vector3> at;
    for (GameObject* b : boxes) at.push_back(b->transform()->position());
    return at;
  };
  std::vector<Vector3> first = run();
  Restart();
  // Compared exactly, without a tolerance: the smallest difference in the order or the arithmetic
  // of the steps would show. Restart comes between the runs so that the second does not share its
  // world with the first one's boxes.
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace engine::test
