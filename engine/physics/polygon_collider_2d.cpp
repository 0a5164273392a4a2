/*
 * Exposes the polygon's points as a field and gives out the outline with the offset added, reusing
 * the storage of the shape passed in.
 */
#include "engine/physics/polygon_collider_2d.h"

namespace engine {

void PolygonCollider2D::Describe(TypeBuilder<PolygonCollider2D>& b) {
  DescribeCollider(b);
  b.Field("points", &PolygonCollider2D::points);
}

void PolygonCollider2D::GetShape(LocalShape& out) const {
  out.circle = false;
  out.radius = 0;
  out.points.resize(points.size());
  for (size_t i = 0; i < points.size(); ++i) out.points[i] = points[i] + offset;
}

}  // namespace engine
