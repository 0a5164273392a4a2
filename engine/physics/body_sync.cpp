// Rigidbody2D components in the world: their Box2D bodies, mass, and the exchange of poses with
// the transforms around each step.

#include <box2d/box2d.h>

#include <bit>
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/physics/contact_recorder.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_keeper.h"
#include "engine/physics/kinematic_drive.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

namespace {

b2BodyType ToBox2D(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
    case RigidbodyType2D::Dynamic: break;
  }
  return b2_dynamicBody;
}

// The nearest body up the hierarchy that is in the world.
void CollectColliders(GameObject* o, std::vector<Collider2D*>& out) {
  for (const auto& component : o->Components())
    if (auto* c = dynamic_cast<Collider2D*>(component.get())) out.push_back(c);
  for (Transform* t : o->transform()->children()) CollectColliders(t->gameObject(), out);
}

}  // namespace

void PhysicsSystem::AddBody(Rigidbody2D& rb) {
  BodyState& s = *rb.state;
  s.system = this;
  Transform& t = *rb.transform();
  newBodies = true;
  moveTargets = moveTargets || s.hasMoveTarget;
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
  s.link.Reset(t);
  s.syncedScale = t.lossyScale();
  s.translatingSince = s.link.syncedStamp;
  s.placedRound = 0;  // a round of another world's is not this one's
  bodyRows.push_back({&rb, rb.gameObject(), &s, &t, s.link.body, t.StampSlot(), s.link.syncedStamp, kNoDrive, false});
  // Room for all of them to go (or be driven) in one step, made as they join.
  if (goneBodies.capacity() < bodyRows.capacity()) goneBodies.reserve(bodyRows.capacity());
  if (drives.capacity() < bodyRows.capacity()) drives.reserve(bodyRows.capacity());
  // Colliders below that rode on an outer body, or sat static while this one was not yet in.
  // The scratch is taken out while in use, so that what it sets off works on its own.
  std::vector<Collider2D*> below;
  below.swap(riderScratch);
  below.clear();
  CollectColliders(rb.gameObject(), below);
  for (Collider2D* c : below) {
    if (c->state->system != this || !c->state->body || c->state->rigidbody == &rb) continue;
    if (NearestBody(*c) != &rb) continue;
    Detach(*c);
    Attach(*c);
  }
  riderScratch.swap(below);
  ApplyMass(rb);
  // Joints that waited for this body can be made now rather than at the next step.
  joints->Sync();
}

void PhysicsSystem::RemoveBody(Rigidbody2D& rb) {
  BodyState& s = *rb.state;
  std::erase_if(bodyRows, [&rb](const BodyRow& row) { return row.rigidbody == &rb; });
  s.system = nullptr;
  b2Body* body = s.link.body;
  if (!body) return;
  s.velocity = {body->GetLinearVelocity().x, body->GetLinearVelocity().y};
  s.angularVelocity = body->GetAngularVelocity();
  // The scratch is taken out while in use, so that a removal it sets off works on its own.
  std::vector<Collider2D*> riders;
  riders.swap(riderScratch);
  riders.clear();
  for (Collider2D* c : colliders)
    if (c->state->rigidbody == &rb) riders.push_back(c);
  for (Collider2D* c : riders) Detach(*c);
  WakeTouching(body);
  // Joints on this body go with it; the JointKeeper hears of it and forgets them.
  world->DestroyBody(body);
  s.link.body = nullptr;
  // Colliders that stay (only the body went) move to an outer body or become static.
  for (Collider2D* c : riders)
    if (c->isActiveAndEnabled() && !ObjectGone(*c->gameObject())) Attach(*c);
  riderScratch.swap(riders);
}

void PhysicsSystem::ApplyMass(Rigidbody2D& rb) {
  b2Body* body = rb.state->link.body;
  if (!body || body->GetType() != b2_dynamicBody) return;
  // Box2D derives mass from the fixtures (and does so again after every fixture change); keep
  // their distribution and scale it to the body's mass.
  body->ResetMassData();
  b2MassData data;
  body->GetMassData(&data);
  data.I *= rb.bodyMass / data.mass;
  data.mass = rb.bodyMass;
  body->SetMassData(&data);
}

void PhysicsSystem::SyncBodies(float dt) {
  goneBodies.clear();
  drives.clear();
  ++placingRound;
  // Each body is asked whether its object left play only when some object may have.
  const bool askGone = bodiesLeaving.MayHaveLeft(newBodies);
  newBodies = false;
  const bool askTargets = moveTargets;
  moveTargets = false;
  for (BodyRow& row : bodyRows) {
    if (askGone && ObjectGone(*row.object)) {
      goneBodies.push_back(row.rigidbody);
      continue;
    }
    // A body whose transform is untouched and that has no target costs this row and the stamp table.
    const uint64_t stamp = Transform::ChangeStampAt(row.stampSlot);
    if (stamp == row.syncedStamp && !askTargets) continue;
    row.syncedStamp = stamp;
    BodyState& s = *row.state;
    b2Body* body = row.body;
    b2Vec2 position;
    float angle = 0;
    const bool changed = stamp != s.link.syncedStamp;
    const Quaternion rotationBefore = s.link.syncedRotation;
    bool moved = s.link.TakeTransformPose(*row.transform, stamp, position, angle);
    if (changed) NoteTransformChange(s, *row.transform, moved, rotationBefore);
    const bool hadTarget = s.hasMoveTarget;
    if (hadTarget) {
      s.hasMoveTarget = false;
      if (!moved) angle = body->GetAngle();
      position.Set(s.moveTarget.x, s.moveTarget.y);
      moved = true;
    }
    if (!moved) continue;
    s.placedRound = placingRound;
    s.placedPosition.Set(s.link.syncedPosition.x, s.link.syncedPosition.y);
    s.placedAngle = s.link.syncedAngle;
    KinematicDrive drive;
    if (body->GetType() == b2_kinematicBody && drive.Start(body, position, angle, dt)) {
      // Sent to its transform's pose and stopping there, it has nothing to write back.
      row.driveEndsOnTransform = !hadTarget && drive.endsAsAsked;
      row.drive = static_cast<uint32_t>(drives.size());
      drives.push_back(drive);
      WakeTouching(body);
    } else {
      Teleport(body, position, angle);
      if (body->GetType() == b2_staticBody) contacts->StaticMoved(body);
    }
  }
  // Destroyed this frame: out of the world now, not when the engine gets round to it.
  for (Rigidbody2D* rb : goneBodies) RemoveBody(*rb);
}

void PhysicsSystem::NoteTransformChange(BodyState& s, const Transform& t, bool moved, Quaternion rotationBefore) {
  const Vector3 scale = t.lossyScale();
  const bool turnedOrScaled = s.link.syncedRotation != rotationBefore || scale != s.syncedScale;
  s.syncedScale = scale;
  // A moved body is put on its transform's pose; one left where it is stays off it if it was.
  if (moved ? s.translatingSince == kNeverStamp || turnedOrScaled
            : turnedOrScaled && s.translatingSince != kNeverStamp)
    s.translatingSince = s.link.syncedStamp;
}

b2Transform PhysicsSystem::ShapePose(const ColliderState& s, float& angle) {
  if (s.rigidbody && s.rigidbody->state->placedRound == s.rigidbody->state->system->placingRound) {
    BodyState& body = *s.rigidbody->state;
    angle = body.placedAngle;
    const auto angleBits = std::bit_cast<uint32_t>(angle);
    if (body.placedRotationOf != angleBits) {
      body.placedRotation.Set(angle);
      body.placedRotationOf = angleBits;
    }
    return {body.placedPosition, body.placedRotation};
  }
  angle = s.body->GetAngle();
  return s.body->GetTransform();
}

void PhysicsSystem::WriteBack() {
  ++placingRound;
  for (BodyRow& row : bodyRows) {
    if (row.drive != kNoDrive) {
      drives[row.drive].Finish();
      row.drive = kNoDrive;
      if (row.driveEndsOnTransform) continue;
    }
    BodyState& s = *row.state;
    const float angleBefore = s.link.syncedAngle;
    if (!s.link.PushToTransform(*row.transform)) continue;
    row.syncedStamp = s.link.syncedStamp;
    // Under a parent the transform may round off the body's pose.
    b2Vec2 p = row.body->GetPosition();
    if (s.link.syncedPosition.x != p.x || s.link.syncedPosition.y != p.y)
      s.translatingSince = kNeverStamp;
    else if (s.translatingSince == kNeverStamp || s.link.syncedAngle != angleBefore)
      s.translatingSince = s.link.syncedStamp;
  }
}

}  // namespace engine
