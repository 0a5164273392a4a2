/*
 * Runs a Box2D world and keeps it matched to the components. Rigidbodies enter through AddBody;
 * colliders enter through AddCollider, where Attach puts their fixtures on the nearest body up the
 * hierarchy or on a static body of their own. FixedStep pulls changed transforms and fields into
 * the world, steps it, writes poses back and then dispatches the hooks. The Box2D pointers in
 * BodyState and ColliderState are set only while the component has a body, and null means out of
 * the world. Box2D recomputes mass when fixtures change, so code that changes them on a rigidbody
 * must finish with ApplyMass.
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
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace {

PhysicsSystem* currentSystem = nullptr;

// Fixture density: gives mass its distribution over the shapes; the total is the body's `mass`.
constexpr float kDensity = 1.0f;

b2BodyType ToBox2D(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
  }
  return b2_dynamicBody;
}

// The nearest body up the hierarchy that is in the world.
Rigidbody2D* NearestBody(const Collider2D& c) {
  // The search starts at the collider's own object, so a body there wins over one on a parent.
  // Bodies that are not in the world are passed over, which lets a collider ride an outer body
  // while the inner one is disabled.
  for (GameObject* o = c.gameObject(); o; o = o->ParentObject())
    for (Rigidbody2D* rb : o->GetComponents<Rigidbody2D>())
      if (rb->IsAlive() && rb->IsInWorld()) return rb;
  return nullptr;
}

void CollectColliders(GameObject* o, std::vector<Collider2D*>& out) {
  for (Collider2D* c : o->GetComponents<Collider2D>()) out.push_back(c);
  for (Transform* t : o->transform()->children()) CollectColliders(t->gameObject(), out);
}

// The values are copied out so that SyncColliders can compare them with those last applied; that
// is how an edit to a shared material is noticed.
void MaterialOf(const Collider2D& c, float& friction, float& bounciness) {
  PhysicsMaterial2D fallback;
  const PhysicsMaterial2D& m = c.sharedMaterial() ? *c.sharedMaterial() : fallback;
  friction = m.friction;
  bounciness = m.bounciness;
}

// Call this before destroying fixtures or the body: their contacts go with them, and the list
// walked here would then be empty.
void WakeTouching(b2Body* body) {
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

}  // namespace

// JointKeeper is given the world by reference, so `world` must stay declared before `joints`:
// members are initialised in declaration order.
PhysicsSystem::PhysicsSystem(Engine& e)
    : engine(e),
      world(std::make_unique<b2World>(b2Vec2(Physics2D::gravity().x, Physics2D::gravity().y))),
      contacts(std::make_unique<ContactRecorder>()),
      joints(std::make_unique<JointKeeper>(*world)),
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

// Velocities are saved into the component state before the body pointer is cleared, because
// velocity() falls back to the older kept value once there is no body. A later world can then
// start the body with the speed it had here.
PhysicsSystem::~PhysicsSystem() {
  engine.RemoveSystem(this);
  for (Rigidbody2D* rb : bodies) {
    BodyState& s = *rb->state;
    s.velocity = rb->velocity();
    s.angularVelocity = s.link.body->GetAngularVelocity();
    s.link.body = nullptr;
    s.system = nullptr;
  }
  for (Collider2D* c : colliders) {
    // Everything tied to this world is dropped, but the creation number stays, so Overlap breaks
    // ties the same way in a later world.
    ColliderState fresh;
    fresh.sequence = c->state->sequence;
    *c->state = std::move(fresh);
  }
  // The world holds raw pointers to both listeners, so they are unhooked before the keeper is
  // destroyed. The keeper in turn goes before the world it was given.
  world->SetContactListener(nullptr);
  world->SetDestructionListener(nullptr);
  joints.reset();
  world.reset();
  if (currentSystem == this) currentSystem = previous;
}

PhysicsSystem* PhysicsSystem::Current() { return currentSystem; }
void PhysicsSystem::MakeCurrent() { currentSystem = this; }

int PhysicsSystem::BodyCount() const { return world->GetBodyCount() - 1; }  // less the joints' ground

// The order matters. Bodies come before colliders because a collider's map is measured against its
// body's current pose. Hooks come last: by then the transforms show the result of the step, and
// the world is no longer locked, so a hook may add or remove bodies and colliders.
void PhysicsSystem::FixedStep(float dt) {
  SyncBodies();
  SyncColliders();
  joints->Sync();
  world->Step(dt, 8, 3);
  contacts->SweepKinematic(*world);
  WriteBack();
  contacts->Dispatch();
}

void PhysicsSystem::AddBody(Rigidbody2D& rb) {
  BodyState& s = *rb.state;
  s.system = this;
  bodies.push_back(&rb);
  const Transform& t = *rb.transform();
  b2BodyDef def;
  def.type = ToBox2D(rb.type);
  def.position.Set(t.position().x, t.position().y);
  def.angle = PlanarAngle(t.rotation());
  def.linearVelocity.Set(s.velocity.x, s.velocity.y);
  def.angularVelocity = s.angularVelocity;
  def.linearDamping = rb.linearDrag;
  def.angularDamping = rb.rotationDrag;
  def.fixedRotation = rb.frozen;
  def.gravityScale = rb.gravity;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&rb);
  s.link.body = world->CreateBody(&def);
  // Records the starting pose as already shared, so the next PullFromTransform does nothing unless
  // the transform changes again.
  s.link.Reset(t);
  // Colliders below that rode on an outer body, or sat static while this one was not yet in.
  std::vector<Collider2D*> below;
  CollectColliders(rb.gameObject(), below);
  for (Collider2D* c : below) {
    // Skips colliders that are not attached in this world or already ride this body. The
    // NearestBody test then leaves alone those with a closer body of their own: if a child has its
    // own body, its colliders stay there when the parent's body is added.
    if (c->state->system != this || !c->state->body || c->state->rigidbody == &rb) continue;
    if (NearestBody(*c) != &rb) continue;
    Detach(*c);
    Attach(*c);
  }
  // Attach has already done this for each collider it moved; this call covers a body that received
  // none.
  ApplyMass(rb);
  // Joints that waited for this body can be made now rather than at the next step.
  joints->Sync();
}

void PhysicsSystem::RemoveBody(Rigidbody2D& rb) {
  BodyState& s = *rb.state;
  std::erase(bodies, &rb);
  s.system = nullptr;
  b2Body* body = s.link.body;
  if (!body) return;
  s.velocity = {body->GetLinearVelocity().x, body->GetLinearVelocity().y};
  s.angularVelocity = body->GetAngularVelocity();
  // The list is taken before Detach clears `rigidbody`, since the riders are needed again below to
  // be attached elsewhere.
  std::vector<Collider2D*> riders;
  for (Collider2D* c : colliders)
    if (c->state->rigidbody == &rb) riders.push_back(c);
  for (Collider2D* c : riders) Detach(*c);
  WakeTouching(body);
  // Joints on this body go with it; the JointKeeper hears of it and forgets them.
  world->DestroyBody(body);
  // This must be null before the riders attach again: NearestBody asks IsInWorld, which reads it,
  // and would otherwise return the body just destroyed.
  s.link.body = nullptr;
  // Colliders that stay (only the body went) move to an outer body or become static.
  for (Collider2D* c : riders)
    if (c->isActiveAndEnabled() && !ObjectGone(*c->gameObject())) Attach(*c);
}

void PhysicsSystem::AddCollider(Collider2D& c) {
  c.state->system = this;
  colliders.push_back(&c);
  Attach(c);
}

void PhysicsSystem::RemoveCollider(Collider2D& c) {
  Detach(c);
  std::erase(colliders, &c);
  c.state->system = nullptr;
}

// The collider must be detached on entry: a static body still held in `own.body` would be
// overwritten here and stay in the world with no owner.
void PhysicsSystem::Attach(Collider2D& c) {
  ColliderState& s = *c.state;
  if (Rigidbody2D* rb = NearestBody(c)) {
    s.rigidbody = rb;
    s.body = rb->state->link.body;
  } else {
    const Transform& t = *c.transform();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(t.position().x, t.position().y);
    def.angle = PlanarAngle(t.rotation());
    s.own.body = world->CreateBody(&def);
    s.own.Reset(t);
    s.body = s.own.body;
    s.rigidbody = nullptr;
  }
  BuildFixtures(c);
  if (s.rigidbody) ApplyMass(*s.rigidbody);
}

void PhysicsSystem::Detach(Collider2D& c) {
  ColliderState& s = *c.state;
  // Makes a second Detach harmless, for instance when RemoveCollider follows a RemoveBody that
  // left the collider without a body.
  if (!s.body) return;
  WakeTouching(s.body);
  for (b2Fixture* f : s.fixtures) s.body->DestroyFixture(f);
  s.fixtures.clear();
  if (s.own.body) world->DestroyBody(s.own.body);
  s.own.body = nullptr;
  Rigidbody2D* rb = s.rigidbody;
  s.rigidbody = nullptr;
  s.body = nullptr;
  s.built = false;
  if (rb && rb->IsInWorld()) ApplyMass(*rb);
}

void PhysicsSystem::BuildFixtures(Collider2D& c) {
  ColliderState& s = *c.state;
  WakeTouching(s.body);
  for (b2Fixture* f : s.fixtures) s.body->DestroyFixture(f);
  s.fixtures.clear();

  const Transform& t = *c.transform();
  c.GetShape(s.shape);
  s.map = MapToBody(t, *s.body);
  s.trigger = c.trigger;
  MaterialOf(c, s.friction, s.bounciness);
  // This snapshot is taken before any fixture is made, so a shape too small to get one is not
  // tried again on each step, only when its pose, shape or trigger flag changes.
  s.seenPosition = t.position();
  s.seenRotation = t.rotation();
  s.seenScale = t.lossyScale();
  s.seenBodyX = s.body->GetPosition().x;
  s.seenBodyY = s.body->GetPosition().y;
  s.seenBodyAngle = s.body->GetAngle();
  s.built = true;

  b2FixtureDef def;
  def.density = kDensity;
  def.friction = s.friction;
  def.restitution = s.bounciness;
  def.isSensor = s.trigger;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  if (s.shape.circle) {
    b2CircleShape circle;
    Vector2 centre = s.map.Apply(s.shape.points.at(0));
    circle.m_p.Set(centre.x, centre.y);
    // A circle cannot become an ellipse, so it takes the longer axis: radius 0.5 under a scale of
    // 2 by 3 becomes 1.5.
    circle.m_radius = s.shape.radius * s.map.Stretch();
    // Box2D asserts on degenerate shapes; a collider scaled to nothing simply has none.
    if (circle.m_radius < b2_linearSlop) return;
    def.shape = &circle;
    s.fixtures.push_back(s.body->CreateFixture(&def));
  } else {
    std::vector<Vector2>& mapped = outlineScratch;
    mapped.clear();
    for (Vector2 p : s.shape.points) mapped.push_back(s.map.Apply(p));
    // The outline is mapped first, so the slop is measured at the size the shape has on the body.
    // Only the first `count` pieces belong to this collider, as the scratch is shared and kept
    // between builds.
    size_t count = ConvexPieces(mapped, b2_maxPolygonVertices, b2_linearSlop, *pieceScratch);
    for (size_t n = 0; n < count; ++n) {
      const std::vector<Vector2>& piece = pieceScratch->pieces[n];
      // Relies on the corner limit passed to ConvexPieces; a longer piece would overrun this
      // array.
      b2Vec2 corners[b2_maxPolygonVertices];
      for (size_t i = 0; i < piece.size(); ++i) corners[i].Set(piece[i].x, piece[i].y);
      b2PolygonShape polygon;
      polygon.Set(corners, static_cast<int32>(piece.size()));
      def.shape = &polygon;
      s.fixtures.push_back(s.body->CreateFixture(&def));
    }
  }
  if (s.body->GetType() != b2_staticBody) s.body->SetAwake(true);
}

void PhysicsSystem::ApplyMass(Rigidbody2D& rb) {
  b2Body* body = rb.state->link.body;
  if (!body || body->GetType() != b2_dynamicBody) return;
  // Box2D derives mass from the fixtures (and does so again after every fixture change); keep
  // their distribution and scale it to the body's mass.
  body->ResetMassData();
  b2MassData data;
  body->GetMassData(&data);
  // Mass and inertia must grow by the same factor. A centred 2 x 1 box at density 1 has mass 2 and
  // inertia 0.833; for a body mass of 6 the factor is 3 and the inertia becomes 2.5. Without the
  // reset above, the factor would be taken from values that were already scaled.
  data.I *= rb.bodyMass / data.mass;
  data.mass = rb.bodyMass;
  body->SetMassData(&data);
}

void PhysicsSystem::Refit(Collider2D& c) {
  if (!c.state->body) return;
  BuildFixtures(c);
  if (c.state->rigidbody) ApplyMass(*c.state->rigidbody);
}

void PhysicsSystem::SetGravity(Vector2 g) {
  world->SetGravity({g.x, g.y});
  // A sleeping body would ignore the new gravity. The pointer needs no check: AddBody sets it for
  // each listed body, and RemoveBody takes the body off the list before clearing it.
  for (Rigidbody2D* rb : bodies) rb->state->link.body->SetAwake(true);
}

void PhysicsSystem::SyncBodies() {
  // Collected first and removed after the loop, because RemoveBody erases from the vector being
  // walked.
  std::vector<Rigidbody2D*> gone;
  for (Rigidbody2D* rb : bodies) {
    if (ObjectGone(*rb->gameObject())) {
      gone.push_back(rb);
      continue;
    }
    BodyState& s = *rb->state;
    s.link.PullFromTransform(*rb->transform());
    // Applied after the pull, so a MovePosition wins over a transform edit made before the same
    // step. It places the body at once and leaves its velocity alone. The synced pose stays as it
    // was, so WriteBack sees the difference and moves the transform.
    if (s.hasMoveTarget) {
      s.hasMoveTarget = false;
      s.link.body->SetTransform({s.moveTarget.x, s.moveTarget.y}, s.link.body->GetAngle());
      s.link.body->SetAwake(true);
    }
  }
  // Destroyed this frame: out of the world now, not when the engine gets round to it.
  for (Rigidbody2D* rb : gone) RemoveBody(*rb);
}

void PhysicsSystem::SyncColliders() {
  std::vector<Collider2D*> gone;
  LocalShape& shape = shapeScratch;
  for (Collider2D* c : colliders) {
    ColliderState& s = *c->state;
    if (ObjectGone(*c->gameObject())) {
      gone.push_back(c);
      continue;
    }
    if (!s.body) continue;
    const Transform& t = *c->transform();
    // A collider's own static body is not in `bodies`, so SyncBodies does not reach it. It must be
    // moved before its pose is read below.
    if (s.own.body) s.own.PullFromTransform(t);
    Vector3 position = t.position();
    Quaternion rotation = t.rotation();
    Vector3 scale = t.lossyScale();
    b2Vec2 bodyPosition = s.body->GetPosition();
    float bodyAngle = s.body->GetAngle();
    bool moved = position != s.seenPosition || rotation != s.seenRotation || scale != s.seenScale ||
                 bodyPosition.x != s.seenBodyX || bodyPosition.y != s.seenBodyY || bodyAngle != s.seenBodyAngle;
    c->GetShape(shape);
    float friction, bounciness;
    MaterialOf(*c, friction, bounciness);
    bool sameShape = shape == s.shape && c->trigger == s.trigger;
    if (!moved && sameShape && friction == s.friction && bounciness == s.bounciness) continue;
    // The seen poses are refreshed even when no rebuild follows, so the next step compares with
    // the present ones. `map` changes only in BuildFixtures, so small shifts that Near lets
    // through are still measured from the last build and cannot add up unnoticed. A rider whose
    // body went from x = 1 to x = 2 keeps its map and its fixtures.
    if (moved) {
      s.seenPosition = position;
      s.seenRotation = rotation;
      s.seenScale = scale;
      s.seenBodyX = bodyPosition.x;
      s.seenBodyY = bodyPosition.y;
      s.seenBodyAngle = bodyAngle;
      // Moving with its body leaves the shape where it is on the body: no rebuild.
      if (sameShape && MapToBody(t, *s.body).Near(s.map)) moved = false;
    }
    if (moved || !sameShape) {
      Refit(*c);
      continue;
    }
    s.friction = friction;
    s.bounciness = bounciness;
    for (b2Fixture* f : s.fixtures) {
      f->SetFriction(friction);
      f->SetRestitution(bounciness);
    }
    // Box2D stores the mixed friction and restitution in each contact when it begins, so contacts
    // that already exist must be told to mix them again.
    for (b2ContactEdge* e = s.body->GetContactList(); e; e = e->next) {
      e->contact->ResetFriction();
      e->contact->ResetRestitution();
    }
  }
  for (Collider2D* c : gone) RemoveCollider(*c);
}

void PhysicsSystem::AddJoint(Joint2D& j) {
  j.state->system = this;
  joints->Add(j);
}

void PhysicsSystem::RemoveJoint(Joint2D& j) {
  joints->Remove(j);
  j.state->system = nullptr;
}

void PhysicsSystem::WriteBack() {
  for (Rigidbody2D* rb : bodies) rb->state->link.PushToTransform(*rb->transform());
}

// Tests the poses Box2D holds now, so a transform edited since the last step is not seen until the
// next sync. The box query gathers candidates, which are then filtered by layer and tested
// exactly.
Collider2D* PhysicsSystem::Overlap(Vector2 point, float radius, LayerMask mask) const {
  struct Query : b2QueryCallback {
    explicit Query(std::vector<b2Fixture*>& found) : found(found) {}
    std::vector<b2Fixture*>& found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } query(overlapScratch);
  overlapScratch.clear();
  b2AABB box;
  box.lowerBound.Set(point.x - radius, point.y - radius);
  box.upperBound.Set(point.x + radius, point.y + radius);
  world->QueryAABB(&query, box);
  b2CircleShape circle;
  circle.m_radius = radius;
  b2Transform at(b2Vec2(point.x, point.y), b2Rot(0));
  Collider2D* best = nullptr;
  for (b2Fixture* f : query.found) {
    auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
    // A destroyed or deactivated object can still have fixtures here until the next step removes
    // them, hence the ObjectGone test.
    if (!c || !mask.Contains(c->gameObject()->layer()) || ObjectGone(*c->gameObject())) continue;
    if (!b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) continue;
    // With a trigger numbered 1 and solids numbered 9 and 5, the answer is solid 5 in whatever
    // order they come up. A collider made of several pieces may appear more than once, which
    // changes nothing.
    bool better = !best || (best->trigger && !c->trigger) ||
                  (best->trigger == c->trigger && c->state->sequence < best->state->sequence);
    if (better) best = c;
  }
  return best;
}

}  // namespace engine
