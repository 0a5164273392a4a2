/*
 * Passes overlap queries and gravity changes to the current PhysicsSystem. The gravity value lives
 * in a function-local static, so it can be set before any system exists and seeds worlds made
 * later.
 */
#include "engine/physics/physics_2d.h"

#include "engine/physics/physics_system.h"

namespace engine {

namespace {
Vector2& GravitySetting() {
  static Vector2 g{0, -9.81f};
  return g;
}
}  // namespace

Collider2D* Physics2D::OverlapCircle(Vector2 point, float radius, LayerMask mask) {
  PhysicsSystem* s = PhysicsSystem::Current();
  return s ? s->Overlap(point, radius, mask) : nullptr;
}

Vector2 Physics2D::gravity() { return GravitySetting(); }

void Physics2D::SetGravity(Vector2 g) {
  GravitySetting() = g;
  if (PhysicsSystem* s = PhysicsSystem::Current()) s->SetGravity(g);
}

}  // namespace engine
