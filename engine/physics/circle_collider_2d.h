#pragma once
// Circle colliders.

#include "engine/physics/collider_2d.h"

namespace engine {

/// A circle of `radius` around `offset`; the larger of the X and Y scales stretches it.
class CircleCollider2D : public Collider2D {
 public:
  static void Describe(TypeBuilder<CircleCollider2D>& b);
  float radius() const { return circleRadius; }
  void SetRadius(float value);
  void GetShape(LocalShape& out) const override;

 private:
  float circleRadius = 0.5f;
};

}  // namespace engine
