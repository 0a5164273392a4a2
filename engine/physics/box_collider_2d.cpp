/*
 * Describes a box collider's fields and builds its outline as four corners.
 */
#include "engine/physics/box_collider_2d.h"

namespace engine {

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& b) {
  DescribeCollider(b);
  b.Field("size", &BoxCollider2D::size);
}

void BoxCollider2D::GetShape(LocalShape& out) const {
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  out.circle = false;
  out.radius = 0;
  // Counter-clockwise from the lower left: size (4, 2) at offset (1, 0) gives (-1, -1), (3, -1),
  // (3, 1), (-1, 1).
  out.points.assign({offset + Vector2{-hx, -hy}, offset + Vector2{hx, -hy}, offset + Vector2{hx, hy},
                     offset + Vector2{-hx, hy}});
}

}  // namespace engine
