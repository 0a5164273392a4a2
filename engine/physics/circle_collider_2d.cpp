/*
 * Supplies a circle outline to the collider base and reports radius changes through ShapeChanged.
 */
#include "engine/physics/circle_collider_2d.h"

namespace engine {

void CircleCollider2D::Describe(TypeBuilder<CircleCollider2D>& b) {
  DescribeCollider(b);
  b.Field("radius", &CircleCollider2D::circleRadius);
}

void CircleCollider2D::SetRadius(float value) {
  circleRadius = value;
  ShapeChanged();
}

void CircleCollider2D::GetShape(LocalShape& out) const {
  out.circle = true;
  out.radius = circleRadius;
  // The single point is the centre; assign drops points left in the reused storage.
  out.points.assign({offset()});
}

}  // namespace engine
