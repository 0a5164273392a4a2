#include "engine/physics/spring_joint_2d.h"

#include <box2d/box2d.h>

namespace engine {

void SpringJoint2D::Describe(TypeBuilder<SpringJoint2D>& b) {
  DescribeJoint(b);
  b.Field("frequency", &SpringJoint2D::frequency).Field("dampingRatio", &SpringJoint2D::dampingRatio);
}

JointLimits SpringJoint2D::Limits(const b2Body& a, const b2Body& b) const {
  if (frequency <= 0) return {distance, distance, distance, 0, 0};
  JointLimits l{distance, 0, b2_maxFloat, 0, 0};
  // Stiffness from the bodies' masses, so the same frequency feels the same on light and heavy pairs.
  b2LinearStiffness(l.stiffness, l.damping, frequency, dampingRatio, &a, &b);
  return l;
}

}  // namespace engine
