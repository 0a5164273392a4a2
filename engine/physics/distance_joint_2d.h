#pragma once
// A rod or a rope between two bodies.

#include "engine/physics/joint_2d.h"

namespace engine {

/// Keeps the anchors exactly `distance` apart, or, with maxDistanceOnly, at most that far apart
/// while letting them come closer (a rope).
class DistanceJoint2D : public Joint2D {
 public:
  static void Describe(TypeBuilder<DistanceJoint2D>& b);
  bool maxDistanceOnly = false;
  JointLimits Limits(const b2Body& a, const b2Body& b) const override;
};

}  // namespace engine
