#pragma once
// World queries and settings as game code sees them.

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"

namespace engine {

class Collider2D;

struct Physics2D {
  /// A collider on a layer of `mask` that overlaps the circle, or null. Solid colliders win over
  /// triggers; among equals the earliest created wins, so the answer does not depend on how the
  /// world stores its shapes. Objects destroyed this frame are not found. Null without a
  /// PhysicsSystem. Cost: a tree query around the circle.
  static Collider2D* OverlapCircle(Vector2 point, float radius, LayerMask mask);
  /// World gravity, (0, -9.81) unless set.
  static Vector2 gravity();
  static void SetGravity(Vector2 g);
};

}  // namespace engine
