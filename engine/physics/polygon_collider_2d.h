#pragma once
// Polygon colliders.

#include "engine/physics/collider_2d.h"

namespace engine {

/// The convex hull of `points` (a unit square by default); more than 8 hull corners are split
/// into several pieces.
class PolygonCollider2D : public Collider2D {
 public:
  static void Describe(TypeBuilder<PolygonCollider2D>& b);
  const std::vector<Vector2>& points() const { return corners; }
  void SetPoints(std::vector<Vector2> value);
  void GetShape(LocalShape& out) const override;

 private:
  std::vector<Vector2> corners{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace engine
