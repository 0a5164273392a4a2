/*
 * Sets up the Box2D world, runs its fixed step and takes it down again. Components already enabled
 * are added at construction; from then on each step walks the kept lists of bodies and colliders,
 * while the contact recorder and joint keeper listen to the world. Destruction hands the
 * components' state back before the world goes.
 */
#include "engine/physics/physics_system.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/contact_recorder.h"
#include "engine/physics/convex_pieces.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/joint_keeper.h"
#include "engine/physics/kinematic_drive.h"
#include "engine/physics/overlap_query.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace {
PhysicsSystem* currentSystem = nullptr;
}  // namespace

PhysicsSystem::PhysicsSystem(Engine& e)
    : engine(e),
      world(std::make_unique<b2World>(b2Vec2(Physics2D::gravity().x, Physics2D::gravity().y))),
      contacts(std::make_unique<ContactRecorder>()),
      joints(std::make_unique<JointKeeper>(*world)),
      overlaps(std::make_unique<OverlapQuery>(*world)),
      pieceScratch(std::make_unique<ConvexScratch>()) {
  world->SetContactListener(contacts.get());
  world->SetDestructionListener(joints.get());
  previous = currentSystem;
  currentSystem = this;
  engine.AddSystem(this);
  // Bodies first, so the colliders find them.
  std::vector<GameObject*> objects = engine.Objects();
  for (GameObject* o : objects)
    for (Rigidbody2D* rb : o->GetComponents<Rigidbody2D>())
      if (rb->isActiveAndEnabled()) AddBody(*rb);
  for (GameObject* o : objects)
    for (Collider2D* c : o->GetComponents<Collider2D>())
      if (c->isActiveAndEnabled()) AddCollider(*c);
  for (GameObject* o : objects)
    for (Joint2D* j : o->GetComponents<Joint2D>())
      if (j->isActiveAndEnabled()) AddJoint(*j);
}

PhysicsSystem::~PhysicsSystem() {
  engine.RemoveSystem(this);
  for (const BodyRow& row : bodyRows) {
    BodyState& s = *row.state;
    s.velocity = row.rigidbody->velocity();
    s.angularVelocity = s.link.body->GetAngularVelocity();
    s.link.body = nullptr;
    s.system = nullptr;
  }
  for (Collider2D* c : colliders) {
    ColliderState fresh;
    // The creation order outlives the world, since overlap answers prefer the lowest sequence; the
    // old fixture pointers are dropped, as the world frees the fixtures.
    fresh.sequence = c->state->sequence;
    *c->state = std::move(fresh);
  }
  world->SetContactListener(nullptr);
  world->SetDestructionListener(nullptr);
  // The keeper was made on the world, so it goes first, and only after the world has let go of it
  // as listener.
  joints.reset();
  world.reset();
  if (currentSystem == this) currentSystem = previous;
}

PhysicsSystem* PhysicsSystem::Current() { return currentSystem; }
void PhysicsSystem::MakeCurrent() { currentSystem = this; }

int PhysicsSystem::BodyCount() const { return world->GetBodyCount() - 1; }  // less the joints' ground

void PhysicsSystem::FixedStep(float dt) {
  SyncBodies(dt);
  // Runs after the bodies, because shapes are placed against the poses those were just given.
  SyncColliders();
  joints->Sync();
  world->Step(dt, 8, 3);
  WriteBack();
  contacts->SweepKinematic();
  // Hooks run last: the transforms show the new poses by then, and the world is out of Step,
  // inside which Box2D refuses to create or destroy anything.
  contacts->Dispatch();
}

void PhysicsSystem::DestroyFixtures(ColliderState& s) {
  for (b2Fixture* f : s.fixtures) {
    // The recorder must hear of it while the fixture still exists.
    contacts->FixtureRemoving(f);
    s.body->DestroyFixture(f);
  }
  s.fixtures.clear();
}

void PhysicsSystem::Reclassify(Rigidbody2D& rb) {
  for (b2Fixture* f = rb.state->link.body->GetFixtureList(); f; f = f->GetNext()) {
    // The Box2D fixtures stay as they are; only the recorder's entries are made again, so the body
    // must already have its new type.
    contacts->FixtureRemoving(f);
    contacts->FixtureAdded(f);
  }
}

void PhysicsSystem::SetGravity(Vector2 g) {
  world->SetGravity({g.x, g.y});
  // Box2D applies no gravity to sleeping bodies, so a resting one would ignore the change.
  for (const BodyRow& row : bodyRows) row.state->link.body->SetAwake(true);
}

void PhysicsSystem::AddJoint(Joint2D& j) {
  j.state->system = this;
  joints->Add(j);
}

void PhysicsSystem::RemoveJoint(Joint2D& j) {
  // The keeper lets go of the joint before its system pointer is cleared, the reverse of AddJoint.
  joints->Remove(j);
  j.state->system = nullptr;
}

}  // namespace engine
