#pragma once
// Joints that keep two bodies (or a body and a point of the world) at a distance.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
// Reading and writing Ref fields needs the object model.
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/rigidbody_2d.h"

class b2Body;

namespace engine {

struct JointState;

/// Length settings handed to the underlying Box2D distance joint.
struct JointLimits {
  float length = 1;
  float minLength = 0;
  float maxLength = 1;
  float stiffness = 0;
  float damping = 0;
  bool operator==(const JointLimits&) const = default;
};

/// Base of the distance-keeping joints. The joint ties the body on its own object to
/// `connectedBody`, or, when that was never set, to the world point where its anchor was when
/// the joint was made. Fields may change at any time; the physics step picks them up (a new
/// connected body, anchors or enableCollision remake the joint, lengths are updated in place).
/// A connected body that was set and has since been destroyed leaves the joint out of the world.
class Joint2D : public Behaviour {
 public:
  Joint2D();
  ~Joint2D() override;

  Ref<Rigidbody2D> connectedBody;
  /// Anchor on this object's body, in its local frame.
  Vector2 anchor;
  /// Anchor on the connected body, in its local frame.
  Vector2 connectedAnchor;
  /// Rest or maximum distance between the anchors.
  float distance = 1;
  /// When set, `distance` is measured between the anchors each time the joint is made.
  bool autoConfigureDistance = true;
  /// Whether the two tied bodies still collide with each other.
  bool enableCollision = false;

  /// The lengths for the Box2D joint between `a` (own) and `b` (connected or the world).
  virtual JointLimits Limits(const b2Body& a, const b2Body& b) const = 0;
  /// True while the joint acts in the world.
  bool IsInWorld() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  /// Designer fields shared by the joints.
  template <class T>
  static void DescribeJoint(TypeBuilder<T>& b) {
    b.Field("connectedBody", static_cast<Ref<Rigidbody2D> T::*>(&Joint2D::connectedBody))
        .Field("anchor", static_cast<Vector2 T::*>(&Joint2D::anchor))
        .Field("connectedAnchor", static_cast<Vector2 T::*>(&Joint2D::connectedAnchor))
        .Field("distance", static_cast<float T::*>(&Joint2D::distance))
        .Field("autoConfigureDistance", static_cast<bool T::*>(&Joint2D::autoConfigureDistance))
        .Field("enableCollision", static_cast<bool T::*>(&Joint2D::enableCollision));
  }

 private:
  friend class PhysicsSystem;
  friend class JointKeeper;
  std::unique_ptr<JointState> state;
};

}  // namespace engine
