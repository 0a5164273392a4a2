#include "engine/physics/joint_keeper.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

JointKeeper::JointKeeper(b2World& w) : world(w) {
  b2BodyDef def;
  ground = world.CreateBody(&def);
}

JointKeeper::~JointKeeper() {
  for (Joint2D* j : joints) {
    j->state->joint = nullptr;
    j->state->system = nullptr;
  }
}

void JointKeeper::Add(Joint2D& j) {
  joints.push_back(&j);
  Sync(j);
}

void JointKeeper::Remove(Joint2D& j) {
  Drop(j);
  std::erase(joints, &j);
}

void JointKeeper::Sync() {
  for (Joint2D* j : joints) Sync(*j);
}

void JointKeeper::SayGoodbye(b2Joint* joint) {
  if (auto* j = reinterpret_cast<Joint2D*>(joint->GetUserData().pointer)) j->state->joint = nullptr;
}

void JointKeeper::Sync(Joint2D& j) {
  JointState& s = *j.state;
  auto BodyOf = [](const Rigidbody2D* rb) -> b2Body* { return rb ? rb->state->link.body : nullptr; };
  b2Body* own = nullptr;
  for (Rigidbody2D* rb : j.gameObject()->GetComponents<Rigidbody2D>())
    if (rb->IsAlive() && rb->IsInWorld()) own = BodyOf(rb);
  Rigidbody2D* target = j.connectedBody.Get();
  // Never set: tied to the world. Set, and since destroyed: nothing to tie to.
  bool targetLost = !target && j.connectedBody.GetLifetimeHandle();
  b2Body* other = target ? BodyOf(target) : targetLost ? nullptr : ground;
  bool wanted = own && other && own != other && !ObjectGone(*j.gameObject());
  if (s.joint && (!wanted || own != s.ownBody || other != s.otherBody || target != s.connected ||
                  j.anchor != s.anchor || j.connectedAnchor != s.connectedAnchor ||
                  j.enableCollision != s.enableCollision))
    Drop(j);
  if (!s.joint) {
    if (wanted) Make(j, own, other);
    return;
  }
  JointLimits limits = j.Limits(*own, *other);
  if (limits == s.limits) return;
  s.limits = limits;
  // Open the limits first: each setter clamps against the other bound.
  s.joint->SetMinLength(0);
  s.joint->SetMaxLength(limits.maxLength);
  s.joint->SetMinLength(limits.minLength);
  s.joint->SetLength(limits.length);
  s.joint->SetStiffness(limits.stiffness);
  s.joint->SetDamping(limits.damping);
  own->SetAwake(true);
  other->SetAwake(true);
}

void JointKeeper::Make(Joint2D& j, b2Body* own, b2Body* other) {
  JointState& s = *j.state;
  b2DistanceJointDef def;
  def.bodyA = own;
  def.bodyB = other;
  def.localAnchorA.Set(j.anchor.x, j.anchor.y);
  b2Vec2 worldA = own->GetWorldPoint(def.localAnchorA);
  // Without a connected body the other end is where the anchor is now (the ground body sits at
  // the origin, so its local frame is the world's).
  def.localAnchorB = other == ground ? worldA : b2Vec2(j.connectedAnchor.x, j.connectedAnchor.y);
  if (j.autoConfigureDistance) j.distance = b2Distance(worldA, other->GetWorldPoint(def.localAnchorB));
  // Not Initialize: it would set both limits to the current length, a rigid rod.
  JointLimits limits = j.Limits(*own, *other);
  def.length = limits.length;
  def.minLength = limits.minLength;
  def.maxLength = limits.maxLength;
  def.stiffness = limits.stiffness;
  def.damping = limits.damping;
  def.collideConnected = j.enableCollision;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&j);
  s.joint = static_cast<b2DistanceJoint*>(world.CreateJoint(&def));
  s.connected = j.connectedBody.Get();
  s.ownBody = own;
  s.otherBody = other;
  s.anchor = j.anchor;
  s.connectedAnchor = j.connectedAnchor;
  s.enableCollision = j.enableCollision;
  s.limits = limits;
  own->SetAwake(true);
  other->SetAwake(true);
}

void JointKeeper::Drop(Joint2D& j) {
  if (j.state->joint) world.DestroyJoint(j.state->joint);
  j.state->joint = nullptr;
}

}  // namespace engine
