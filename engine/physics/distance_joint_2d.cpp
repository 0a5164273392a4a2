#include "engine/physics/distance_joint_2d.h"

namespace engine {

void DistanceJoint2D::Describe(TypeBuilder<DistanceJoint2D>& b) {
  DescribeJoint(b);
  b.Field("maxDistanceOnly", &DistanceJoint2D::maxDistanceOnly);
}

JointLimits DistanceJoint2D::Limits(const b2Body&, const b2Body&) const {
  // Box2D has no rope joint any more: a distance joint without spring whose lower limit is
  // open behaves as one.
  if (maxDistanceOnly) return {distance, 0, distance, 0, 0};
  return {distance, distance, distance, 0, 0};
}

}  // namespace engine
