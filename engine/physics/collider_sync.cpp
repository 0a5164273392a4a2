// Collider2D components in the world: their fixtures on the body they ride on (or a static body
// of their own), rebuilt when their shape, transform or material changed.

#include <box2d/box2d.h>

#include "engine/core/game_object.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/contact_recorder.h"
#include "engine/physics/convex_pieces.h"
#include "engine/physics/overlap_query.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace {

// Fixture density: gives mass its distribution over the shapes; the total is the body's `mass`.
constexpr float kDensity = 1.0f;

void MaterialOf(const Collider2D& c, float& friction, float& bounciness) {
  PhysicsMaterial2D fallback;
  const PhysicsMaterial2D& m = c.sharedMaterial() ? *c.sharedMaterial() : fallback;
  friction = m.friction;
  bounciness = m.bounciness;
}

}  // namespace

void PhysicsSystem::AddCollider(Collider2D& c) {
  c.state->system = this;
  colliders.push_back(&c);
  // Room for all of them to go in one step, or to ride one removed body, made as they join.
  if (goneColliders.capacity() < colliders.capacity()) {
    goneColliders.reserve(colliders.capacity());
    riderScratch.reserve(colliders.capacity());
  }
  watches.push_back({&c, c.gameObject(), c.transform()->StampSlot(), 0, true, nullptr, 0, false, {}, false});
  if (restlessWatches.capacity() < watches.capacity()) restlessWatches.reserve(watches.capacity());
  recheckColliders = true;  // the next sync looks at every watch, listing the restless ones anew
  Attach(c);
}

void PhysicsSystem::RemoveCollider(Collider2D& c) {
  Detach(c);
  std::erase(colliders, &c);
  std::erase_if(watches, [&c](const ColliderWatch& w) { return w.collider == &c; });
  restlessListed = false;
  c.state->system = nullptr;
}

void PhysicsSystem::Attach(Collider2D& c) {
  ColliderState& s = *c.state;
  // Whether it rides a body changes what its watch asks: every watch is looked at anew.
  recheckColliders = true;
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
  if (!s.body) return;
  // Its body may leave the world, or it another body: looked at in full from now on.
  for (ColliderWatch& w : watches)
    if (w.collider == &c) w.carrier = nullptr;
  WakeTouching(s.body);
  DestroyFixtures(s);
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
  DestroyFixtures(s);

  const Transform& t = *c.transform();
  c.GetShape(s.shape);
  s.shapeChanged = false;
  float bodyAngle;
  b2Transform bodyPose = ShapePose(s, bodyAngle);
  s.map = MapToBody(t, bodyPose);
  s.trigger = c.trigger;
  MaterialOf(c, s.friction, s.bounciness);
  s.seenStamp = t.ChangeStamp();
  s.seenPosition = t.position();
  s.seenRotation = t.rotation();
  s.seenScale = t.lossyScale();
  s.seenBodyX = bodyPose.p.x;
  s.seenBodyY = bodyPose.p.y;
  s.seenBodyAngle = bodyAngle;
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
    circle.m_radius = s.shape.radius * s.map.Stretch();
    // Box2D asserts on degenerate shapes; a collider scaled to nothing simply has none.
    if (circle.m_radius < b2_linearSlop) return;
    def.shape = &circle;
    s.fixtures.push_back(s.body->CreateFixture(&def));
  } else {
    std::vector<Vector2>& mapped = outlineScratch;
    mapped.clear();
    for (Vector2 p : s.shape.points) mapped.push_back(s.map.Apply(p));
    size_t count = ConvexPieces(mapped, b2_maxPolygonVertices, b2_linearSlop, *pieceScratch);
    for (size_t n = 0; n < count; ++n) {
      const std::vector<Vector2>& piece = pieceScratch->pieces[n];
      b2Vec2 corners[b2_maxPolygonVertices];
      for (size_t i = 0; i < piece.size(); ++i) corners[i].Set(piece[i].x, piece[i].y);
      b2PolygonShape polygon;
      polygon.Set(corners, static_cast<int32>(piece.size()));
      def.shape = &polygon;
      s.fixtures.push_back(s.body->CreateFixture(&def));
    }
  }
  for (b2Fixture* f : s.fixtures) contacts->FixtureAdded(f);
  overlaps->KeepRoomFor(contacts->FixtureCount());
  if (s.body->GetType() != b2_staticBody) s.body->SetAwake(true);
}

void PhysicsSystem::Refit(Collider2D& c) {
  if (!c.state->body) return;
  BuildFixtures(c);
  if (c.state->rigidbody) ApplyMass(*c.state->rigidbody);
}

void PhysicsSystem::SyncColliders() {
  // Each collider is asked whether its object left play only when some object may have.
  const bool recheck = recheckColliders;
  const bool askGone = collidersLeaving.MayHaveLeft(recheck);
  recheckColliders = false;
  goneColliders.clear();
  // The quiet ones (static, no material, no field set) need a look only when a transform they
  // read changed: while none did, only the restless ones are visited.
  const uint64_t changes = Transform::WatchedChanges();
  const bool walkAll = recheck || askGone || changes != seenWatchedChanges;
  if (walkAll || !restlessListed) {
    restlessWatches.clear();
    for (uint32_t i = 0; i < watches.size(); ++i) {
      ColliderWatch& w = watches[i];
      if (walkAll || w.restless) VisitWatch(w, recheck, askGone);
      if (w.restless) restlessWatches.push_back(i);
    }
    restlessListed = true;
  } else {
    for (uint32_t i : restlessWatches)
      if (watches[i].restless) VisitWatch(watches[i], recheck, askGone);
  }
  // Whatever the visits changed (a refit, a reparented transform marked) counts from here on.
  seenWatchedChanges = Transform::WatchedChanges();
  for (Collider2D* c : goneColliders) RemoveCollider(*c);
}

void PhysicsSystem::VisitWatch(ColliderWatch& w, bool recheck, bool askGone) {
  Collider2D* c = w.collider;
  if (askGone && ObjectGone(*w.object)) {
    goneColliders.push_back(c);
    return;
  }
  // A quiet collider costs one read of the transforms' stamp table, which marks the stamps it
  // reads as watched (a restless one's changes need not count: it is visited anyway).
  const uint64_t stamp =
      w.restless ? Transform::ChangeStampAt(w.stampSlot) : Transform::WatchChangeStampAt(w.stampSlot);
  if (stamp == w.seenStamp && !w.restless && !recheck) return;
  // One carried by its own object's body, which has only moved with the transform since the
  // shapes were found on the body's point, costs a read of the body's state (and its material).
  if (w.carrier && !recheck && StillCarried(w, stamp) && !(w.carriedMaterial && MaterialChanged(*c))) return;
  ColliderState& s = *c->state;
  if (!s.body) return;
  if (stamp != s.seenStamp || s.shapeChanged || (s.rigidbody && BodyMoved(s)) || MaterialChanged(*c))
    Resync(*c, stamp);
  w.seenStamp = s.seenStamp;
  // Its body may move, or its material's fields change, without telling: asked every step.
  w.restless = s.rigidbody || c->material;
  if (!w.restless) Transform::WatchChangeStampAt(w.stampSlot);  // quiet from now on: changes count
  WatchCarrier(w, s, stamp);
}

namespace {

// A rotation about Z alone keeps the XY plane and turns it as a body turns.
bool TurnsAboutZOnly(Quaternion q) { return q.x == 0 && q.y == 0; }

}  // namespace

void PhysicsSystem::WatchCarrier(ColliderWatch& w, const ColliderState& s, uint64_t stamp) {
  w.carrier = nullptr;
  if (!s.rigidbody || s.rigidbody->gameObject() != w.object) return;
  const BodyState& body = *s.rigidbody->state;
  // The shapes were placed against the pose the body has now, with the collider on its point.
  if (s.seenStamp != stamp || body.link.syncedStamp != stamp || s.seenPosition.x != s.seenBodyX ||
      s.seenPosition.y != s.seenBodyY || body.translatingSince == kNeverStamp)
    return;
  w.carrier = &body;
  w.carriedAt = stamp;
  w.carriedFlat = TurnsAboutZOnly(s.seenRotation);
  w.carriedScale = s.seenScale;
  w.carriedMaterial = w.collider->material != nullptr;
}

bool PhysicsSystem::StillCarried(const ColliderWatch& w, uint64_t stamp) {
  const BodyState& body = *w.carrier;
  if (body.link.syncedStamp != stamp) return false;
  if (body.translatingSince <= w.carriedAt) return true;
  // Turned with the body about Z since: both then and now the map onto the body is the scale
  // alone, so the shapes stand as they were placed.
  return w.carriedFlat && body.translatingSince != kNeverStamp && TurnsAboutZOnly(body.link.syncedRotation) &&
         body.syncedScale == w.carriedScale;
}

bool PhysicsSystem::BodyMoved(const ColliderState& s) {
  float angle;
  b2Vec2 p = ShapePose(s, angle).p;
  return p.x != s.seenBodyX || p.y != s.seenBodyY || angle != s.seenBodyAngle;
}

bool PhysicsSystem::MaterialChanged(const Collider2D& c) {
  float friction, bounciness;
  MaterialOf(c, friction, bounciness);
  return friction != c.state->friction || bounciness != c.state->bounciness;
}

void PhysicsSystem::Resync(Collider2D& c, uint64_t stamp) {
  ColliderState& s = *c.state;
  const Transform& t = *c.transform();
  if (s.own.body && s.own.PullFromTransform(t)) contacts->StaticMoved(s.own.body);
  float bodyAngle;
  b2Transform bodyPose = ShapePose(s, bodyAngle);
  b2Vec2 bodyPosition = bodyPose.p;
  bool moved = bodyPosition.x != s.seenBodyX || bodyPosition.y != s.seenBodyY || bodyAngle != s.seenBodyAngle;
  Vector3 position, scale;
  Quaternion rotation;
  if (stamp != s.seenStamp || moved) {
    position = t.position();
    rotation = t.rotation();
    scale = t.lossyScale();
    moved = moved || position != s.seenPosition || rotation != s.seenRotation || scale != s.seenScale;
    s.seenStamp = stamp;
  }
  bool sameShape = true;
  if (s.shapeChanged) {
    c.GetShape(shapeScratch);
    sameShape = shapeScratch == s.shape;
    s.shapeChanged = false;
  }
  if (moved) {
    // Carried by its body, on the body's own point, without turning or scaling: it sits where it
    // sat on the body, and the map need not be derived again.
    bool carried = rotation == s.seenRotation && scale == s.seenScale && bodyAngle == s.seenBodyAngle &&
                   s.seenPosition.x == s.seenBodyX && s.seenPosition.y == s.seenBodyY &&
                   position.x == bodyPosition.x && position.y == bodyPosition.y;
    s.seenPosition = position;
    s.seenRotation = rotation;
    s.seenScale = scale;
    s.seenBodyX = bodyPosition.x;
    s.seenBodyY = bodyPosition.y;
    s.seenBodyAngle = bodyAngle;
    // Moving with its body leaves the shape where it is on the body: no rebuild.
    if (sameShape && (carried || MapToBody(t, bodyPose).Near(s.map))) moved = false;
  }
  if (moved || !sameShape) {
    Refit(c);
    return;
  }
  float friction, bounciness;
  MaterialOf(c, friction, bounciness);
  if (friction == s.friction && bounciness == s.bounciness) return;
  s.friction = friction;
  s.bounciness = bounciness;
  for (b2Fixture* f : s.fixtures) {
    f->SetFriction(friction);
    f->SetRestitution(bounciness);
  }
  for (b2ContactEdge* e = s.body->GetContactList(); e; e = e->next) {
    e->contact->ResetFriction();
    e->contact->ResetRestitution();
  }
}

}  // namespace engine
