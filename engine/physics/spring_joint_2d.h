#pragma once
// A spring between two bodies.

#include "engine/physics/joint_2d.h"

namespace engine {

/// Pulls and pushes the anchors towards `distance` apart, oscillating at `frequency` hertz with
/// `dampingRatio` (0 none, 1 critical). Frequency 0 makes it rigid.
class SpringJoint2D : public Joint2D {
 public:
  static void Describe(TypeBuilder<SpringJoint2D>& b);
  float frequency = 1;
  float dampingRatio = 0;
  JointLimits Limits(const b2Body& a, const b2Body& b) const override;
};

}  // namespace engine
