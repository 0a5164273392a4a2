/*
 * Start caches the body that Drop changes, so Drop must not run before Start.
 */
#include "game/mechanics/falling_obstacle.h"

namespace game {

void FallingObstacle::Start() { rb = GetComponent<engine::Rigidbody2D>(); }

void FallingObstacle::Drop() {
  rb->SetBodyType(engine::RigidbodyType2D::Dynamic);
  rb->SetMass(0.5f);
  rb->SetDrag(0);
  rb->SetAngularDrag(0.05f);
}

}  // namespace game
