/*
 * Supplies a box outline to the collider base, and reports size changes so that the shape is
 * rebuilt.
 */
#include "engine/physics/box_collider_2d.h"

namespace engine {

void BoxCollider2D::Describe(TypeBuilder<BoxCollider2D>& b) {
  DescribeCollider(b);
  b.Field("size", &BoxCollider2D::boxSize);
}

void BoxCollider2D::SetSize(Vector2 value) {
  boxSize = value;
  ShapeChanged();
}

void BoxCollider2D::GetShape(LocalShape& out) const {
  // Size 2 by 1 at offset (3, 0) spans x 2 to 4 and y -0.5 to 0.5.
  float hx = boxSize.x * 0.5f, hy = boxSize.y * 0.5f;
  Vector2 o = offset();
  out.circle = false;
  out.radius = 0;
  out.points.assign({o + Vector2{-hx, -hy}, o + Vector2{hx, -hy}, o + Vector2{hx, hy}, o + Vector2{-hx, hy}});
}

}  // namespace engine
