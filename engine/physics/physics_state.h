#pragma once
// What the physics world keeps per component (private to the physics module).

#include <box2d/b2_math.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/slab_pool.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/joint_2d.h"

class b2Body;
class b2DistanceJoint;
class b2Fixture;

namespace engine {

class GameObject;
class PhysicsSystem;
class Rigidbody2D;
class Transform;

/// A Box2D body and the transform pose last exchanged with it.
struct BodyLink {
  b2Body* body = nullptr;
  Vector3 syncedPosition;
  Quaternion syncedRotation;
  float syncedAngle = 0;
  uint64_t syncedStamp = 0;  // the transform's ChangeStamp at the last exchange

  /// Records the transform's pose as the body's (right after the body was made there).
  void Reset(const Transform& t);
  /// When the transform's pose changed since the last exchange (its ChangeStamp is now
  /// `stampNow`): records it as exchanged and gives it as the body's pose in the XY plane.
  bool TakeTransformPose(const Transform& t, uint64_t stampNow, b2Vec2& position, float& angle);
  /// Moves the body to the transform when the transform changed since the last exchange; true
  /// when it moved.
  bool PullFromTransform(const Transform& t);
  /// Writes the body's pose to the transform when the body moved; true when it did. A turn of
  /// the body turns the transform about world Z, so a mirrored (Y-turned) object stays mirrored.
  bool PushToTransform(Transform& t);
};

/// True when the object is inactive, or marked for destruction itself or through an ancestor:
/// the world treats it as gone at once.
bool ObjectGone(const GameObject& o);

/// The nearest body up the collider's hierarchy that is in the world, or null.
Rigidbody2D* NearestBody(const Collider2D& c);

/// Wakes every body touching `body` (Box2D leaves them asleep when it moves or changes).
void WakeTouching(b2Body* body);

/// Puts `body` at the pose at once, waking it and what touches it: a moved floor must not leave
/// things hovering.
void Teleport(b2Body* body, b2Vec2 position, float angle);

/// Turn (radians) of a rotation seen in the XY plane: where it takes the local up axis.
float PlanarAngle(Quaternion rotation);

/// Affine map of a collider's local XY plane into its body's frame (2 x 3, column-major).
struct PlanarMap {
  float m[6] = {1, 0, 0, 1, 0, 0};
  Vector2 Apply(Vector2 p) const { return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]}; }
  /// Longer of the two stretched axes (scales a circle's radius).
  float Stretch() const;
  /// Equal within rounding.
  bool Near(const PlanarMap& o) const;
};

/// The map for the collider whose object has transform `t`, on a body at `bodyPose`.
PlanarMap MapToBody(const Transform& t, const b2Transform& bodyPose);

/// A transform change stamp later than any real one.
constexpr uint64_t kNeverStamp = UINT64_MAX;

struct BodyState {
  ENGINE_SLAB_ALLOCATED_APART  // the body sync walks them all at every step
  PhysicsSystem* system = nullptr;
  BodyLink link;
  // The transform's stamp since which the body has sat on its transform's pose (drive pose
  // included) and the two have only moved together without turning or scaling: shapes of the
  // object's own colliders placed at or after it still sit right on the body. kNeverStamp while
  // the transform cannot hold the body's pose exactly (a parent rounds it).
  uint64_t translatingSince = 0;
  Vector3 syncedScale;  // the transform's lossyScale at the last exchange
  // Kept while out of the world, applied when the body enters.
  Vector2 velocity;
  float angularVelocity = 0;  // radians per second
  bool hasMoveTarget = false;
  Vector2 moveTarget;
  // Between the sync and the end of a step that sends the body to a new pose (the system's
  // placing round is this one's): the pose of its transform, against which its colliders place
  // their shapes (the transform follows the body after the step, a MovePosition target included).
  uint64_t placedRound = 0;
  b2Vec2 placedPosition;
  float placedAngle = 0;
  // The rotation of placedAngle, made when a shape needs it and kept while the angle stays.
  b2Rot placedRotation;
  uint32_t placedRotationOf = kNoAngleBits;
  static constexpr uint32_t kNoAngleBits = 0x7fc00001u;  // a NaN no angle has
};

struct ColliderState {
  ENGINE_SLAB_ALLOCATED_APART  // the collider sync reads them at every step
  PhysicsSystem* system = nullptr;
  BodyLink own;                      // its own static body when no Rigidbody2D carries it
  Rigidbody2D* rigidbody = nullptr;  // the body it rides on, or null
  b2Body* body = nullptr;            // own.body or the rigidbody's body
  std::vector<b2Fixture*> fixtures;
  uint64_t sequence = 0;             // creation order, for answers that must not depend on storage
  // What the fixtures were built from, to tell when they need rebuilding.
  bool built = false;
  bool shapeChanged = false;  // a shape field was set since the fixtures were built
  LocalShape shape;
  PlanarMap map;
  bool trigger = false;
  float friction = 0;
  float bounciness = 0;
  uint64_t seenStamp = 0;  // the transform's ChangeStamp when the seen pose was read
  Vector3 seenPosition;
  Quaternion seenRotation;
  Vector3 seenScale;
  float seenBodyX = 0, seenBodyY = 0, seenBodyAngle = 0;
};

struct JointState {
  PhysicsSystem* system = nullptr;
  b2DistanceJoint* joint = nullptr;
  // What the joint was made with.
  Rigidbody2D* connected = nullptr;
  b2Body* ownBody = nullptr;
  b2Body* otherBody = nullptr;
  Vector2 anchor;
  Vector2 connectedAnchor;
  bool enableCollision = false;
  JointLimits limits;
};

}  // namespace engine
