/*
 * Spins its object each frame while can_rotate is set; a ground contact requests destruction and
 * clears the flag, so an Update that still follows turns nothing.
 */
#include "game/mechanics/rotator_y.h"

#include "engine/core/time.h"
#include "game/mechanics/lookups.h"

namespace game {

void RotatorY::Describe(engine::TypeBuilder<RotatorY>& b) { b.Field("rotationSpeed", &RotatorY::rotationSpeed); }

void RotatorY::Update() {
  if (can_rotate) transform()->Rotate(0, rotationSpeed * engine::Time::deltaTime(), 0);
}

void RotatorY::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (!IsTagged(collision.collider, Tags::Ground)) return;
  engine::Destroy(gameObject());
  can_rotate = false;
}

}  // namespace game
