/*
 * Keeps the polygon's corners as they were given and hands them out shifted by the collider's
 * offset; SetPoints reports each replacement through ShapeChanged, while GetShape only reads.
 */
#include "engine/physics/polygon_collider_2d.h"

namespace engine {

void PolygonCollider2D::Describe(TypeBuilder<PolygonCollider2D>& b) {
  DescribeCollider(b);
  b.Field("points", &PolygonCollider2D::corners);
}

void PolygonCollider2D::SetPoints(std::vector<Vector2> value) {
  corners = std::move(value);
  ShapeChanged();
}

void PolygonCollider2D::GetShape(LocalShape& out) const {
  out.circle = false;
  out.radius = 0;
  out.points.resize(corners.size());
  for (size_t i = 0; i < corners.size(); ++i) out.points[i] = corners[i] + offset();
}

}  // namespace engine
