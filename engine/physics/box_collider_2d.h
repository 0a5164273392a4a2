#pragma once
// Box colliders.

#include "engine/physics/collider_2d.h"

namespace engine {

/// An axis-aligned box of `size` around `offset` (before the transform).
class BoxCollider2D : public Collider2D {
 public:
  static void Describe(TypeBuilder<BoxCollider2D>& b);
  Vector2 size() const { return boxSize; }
  void SetSize(Vector2 value);
  void GetShape(LocalShape& out) const override;

 private:
  Vector2 boxSize{1, 1};
};

}  // namespace engine
