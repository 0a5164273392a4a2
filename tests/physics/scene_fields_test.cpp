// The designer fields of the physics components, read from scene files.

#include "tests/physics/physics_fixture.h"

namespace engine::test {
namespace {

class SceneFieldsTest : public PhysicsTest {};

// No frame runs after the load, so the values and the query answers below come from loading alone.
TEST_F(SceneFieldsTest, EveryComponentTakesItsFieldsFromTheScene) {
  ASSERT_TRUE(engine->LoadSceneNow("physics_fields"));

  auto* ground = GameObject::Find("Ground")->GetComponent<BoxCollider2D>();
  EXPECT_EQ(ground->size(), (Vector2{10, 1}));
  ASSERT_NE(ground->sharedMaterial(), nullptr);
  EXPECT_EQ(ground->sharedMaterial()->friction, 0);
  EXPECT_EQ(ground->sharedMaterial()->bounciness, 0.5f);
  // A 10 x 1 box about the origin has a corner at (5, 0.5), just beyond this probe, so the size
  // must have reached the shape itself and not only the getter. The one-layer mask checks the
  // object's layer too.
  EXPECT_EQ(Physics2D::OverlapCircle({4.9f, 0.4f}, 0.05f, LayerMask{1u << LayerMask::NameToLayer("Ground")}),
            ground);

  auto* zone = GameObject::Find("Zone")->GetComponent<CircleCollider2D>();
  EXPECT_TRUE(zone->isTrigger());
  EXPECT_EQ(zone->radius(), 2);
  // The mask takes in all layers, and a trigger is found like a solid collider.
  EXPECT_EQ(Physics2D::OverlapCircle({7.9f, 5}, 0.05f, LayerMask{~0u}), zone);

  auto* anchor = GameObject::Find("Anchor")->GetComponent<Rigidbody2D>();
  EXPECT_EQ(anchor->bodyType(), RigidbodyType2D::Kinematic);
  auto* spring = GameObject::Find("Anchor")->GetComponent<SpringJoint2D>();
  auto* weight = GameObject::Find("Weight")->GetComponent<Rigidbody2D>();
  // The reference leads to the body on another object of the same scene, as the live component.
  EXPECT_EQ(spring->connectedBody.Get(), weight);
  EXPECT_FALSE(spring->autoConfigureDistance);
  EXPECT_EQ(spring->distance, 2.5f);
  EXPECT_EQ(spring->frequency, 1.5f);
  // 0.4 has no exact float form, so equality needs the loaded number rounded just as the literal
  // is.
  EXPECT_EQ(spring->dampingRatio, 0.4f);
  EXPECT_TRUE(spring->IsInWorld());

  EXPECT_EQ(weight->mass(), 3);
  EXPECT_EQ(weight->gravityScale(), 0.5f);
  EXPECT_EQ(weight->drag(), 0.1f);
  EXPECT_EQ(weight->angularDrag(), 0.2f);
  EXPECT_TRUE(weight->freezeRotation());
  auto* rope = GameObject::Find("Weight")->GetComponent<DistanceJoint2D>();
  EXPECT_TRUE(rope->maxDistanceOnly);
  EXPECT_TRUE(rope->enableCollision);
  EXPECT_FALSE(rope->connectedBody);
}

// Field values are decoded once per run; what play does to a loaded scene's values stays with it.
TEST_F(SceneFieldsTest, AReloadStartsFromTheFileWhateverPlayChanged) {
  ASSERT_TRUE(engine->LoadSceneNow("physics_fields"));
  auto* ground = GameObject::Find("Ground")->GetComponent<BoxCollider2D>();
  // Written through the shared pointer, so a material kept from one load to the next would bring
  // 0.9 into the second.
  ground->sharedMaterial()->friction = 0.9f;
  ground->SetSize({3, 3});
  const PhysicsMaterial2D* played = ground->sharedMaterial().get();

  ASSERT_TRUE(engine->LoadSceneNow("physics_fields"));
  // The earlier pointer belongs to the first load's object, so the box is looked up again.
  ground = GameObject::Find("Ground")->GetComponent<BoxCollider2D>();
  EXPECT_EQ(ground->size(), (Vector2{10, 1}));
  ASSERT_NE(ground->sharedMaterial(), nullptr);
  EXPECT_NE(ground->sharedMaterial().get(), played) << "each load has a material of its own";
  EXPECT_EQ(ground->sharedMaterial()->friction, 0);
  EXPECT_EQ(ground->sharedMaterial()->bounciness, 0.5f);
}

TEST_F(SceneFieldsTest, AnUnknownBodyTypeFailsTheSceneNamingTheField) {
  // The capture starts before the load in order to catch what the failure logs.
  LogCapture log;
  EXPECT_FALSE(engine->LoadSceneNow("physics_bad_body_type"));
  // One line must hold both the field and the object's name; two lines with one each would not
  // count.
  bool named = false;
  for (const std::string& line : log.Lines())
    named |= line.find("bodyType") != std::string::npos && line.find("Crate") != std::string::npos;
  EXPECT_TRUE(named);
}

}  // namespace
}  // namespace engine::test
