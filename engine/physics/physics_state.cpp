/*
 * Carries poses between transforms and Box2D bodies, and works out the angles and shape maps this
 * needs. BodyLink holds the pose last exchanged: pull and push both compare with it and then
 * record the result, so neither takes the other's write for a new change. Its body must be set
 * before Reset, a pull or a push.
 */
#include "engine/physics/physics_state.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

bool ObjectGone(const GameObject& o) {
  if (!o.activeInHierarchy()) return true;
  for (const GameObject* p = &o; p; p = p->ParentObject())
    if (p->IsMarkedForDestroy()) return true;
  return false;
}

Rigidbody2D* NearestBody(const Collider2D& c) {
  // The climb starts at the collider's own object, so a body there wins over a parent's; one that
  // is dead or out of the world is passed over.
  for (GameObject* o = c.gameObject(); o; o = o->ParentObject())
    for (const auto& component : o->Components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(component.get()); rb && rb->IsAlive() && rb->IsInWorld()) return rb;
  return nullptr;
}

void WakeTouching(b2Body* body) {
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
}

void Teleport(b2Body* body, b2Vec2 position, float angle) {
  body->SetTransform(position, angle);
  if (body->GetType() != b2_staticBody) body->SetAwake(true);
  // Moving a body leaves its old contacts in the list until the next step, so this still reaches
  // the neighbours it had before the move.
  WakeTouching(body);
}

float PlanarAngle(Quaternion rotation) {
  Vector3 up = rotation * Vector3::up();
  if (up.x == 0 && up.y == 0) {
    // Up points along Z (a quarter turn about X): fall back to the right axis.
    Vector3 right = rotation * Vector3::right();
    return std::atan2(right.y, right.x);
  }
  // Up turned by an angle a is (-sin a, cos a): a quarter turn gives (-1, 0), and atan2(1, 0) is
  // half pi.
  return std::atan2(-up.x, up.y);
}

void BodyLink::Reset(const Transform& t) {
  syncedPosition = t.position();
  syncedRotation = t.rotation();
  syncedAngle = body->GetAngle();
  syncedStamp = t.ChangeStamp();
}

bool BodyLink::TakeTransformPose(const Transform& t, uint64_t stampNow, b2Vec2& position, float& angle) {
  if (stampNow == syncedStamp) return false;
  syncedStamp = stampNow;
  Vector3 p = t.position();
  Quaternion r = t.rotation();
  if (p == syncedPosition && r == syncedRotation) return false;
  // Body angles count whole turns, PlanarAngle does not: a body at 7 radians whose transform only
  // moved keeps 7 instead of jumping to about 0.72.
  angle = r == syncedRotation ? syncedAngle : PlanarAngle(r);
  position.Set(p.x, p.y);
  syncedPosition = p;
  syncedRotation = r;
  syncedAngle = angle;
  return true;
}

bool BodyLink::PullFromTransform(const Transform& t) {
  b2Vec2 p;
  float angle;
  if (!TakeTransformPose(t, t.ChangeStamp(), p, angle)) return false;
  Teleport(body, p, angle);
  return true;
}

bool BodyLink::PushToTransform(Transform& t) {
  b2Vec2 p = body->GetPosition();
  float angle = body->GetAngle();
  if (p.x == syncedPosition.x && p.y == syncedPosition.y && angle == syncedAngle) return false;
  t.SetPosition({p.x, p.y, syncedPosition.z});
  if (angle != syncedAngle)
    t.SetRotation((Quaternion::AngleAxis((angle - syncedAngle) * math::Rad2Deg, Vector3::forward()) * syncedRotation)
                      .Normalized());
  // Read back: under a parent the stored values round differently from what was written.
  syncedPosition = t.position();
  syncedRotation = t.rotation();
  syncedAngle = angle;
  // Taken after the writes, so that the next pull stops at its stamp check.
  syncedStamp = t.ChangeStamp();
  return true;
}

float PlanarMap::Stretch() const {
  return std::max(std::hypot(m[0], m[1]), std::hypot(m[2], m[3]));
}

bool PlanarMap::Near(const PlanarMap& o) const {
  for (int i = 0; i < 6; ++i)
    if (std::fabs(m[i] - o.m[i]) > 1e-4f * (1 + std::fabs(o.m[i]))) return false;
  return true;
}

// The first two columns are directions, so they are only turned into the body's frame; the origin
// is also shifted. With scale (2, 1), object at (3, 0) and an unturned body at (1, 0), local (1,
// 0) maps to (4, 0).
PlanarMap MapToBody(const Transform& t, const b2Transform& xf) {
  Vector3 s = t.lossyScale();
  Quaternion r = t.rotation();
  Vector3 p = t.position();
  Vector3 ex = r * Vector3{s.x, 0, 0};
  Vector3 ey = r * Vector3{0, s.y, 0};
  b2Vec2 lx = b2MulT(xf.q, b2Vec2(ex.x, ex.y));
  b2Vec2 ly = b2MulT(xf.q, b2Vec2(ey.x, ey.y));
  b2Vec2 lo = b2MulT(xf, b2Vec2(p.x, p.y));
  PlanarMap map;
  map.m[0] = lx.x;
  map.m[1] = lx.y;
  map.m[2] = ly.x;
  map.m[3] = ly.y;
  map.m[4] = lo.x;
  map.m[5] = lo.y;
  return map;
}

}  // namespace engine
