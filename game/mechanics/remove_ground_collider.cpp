/*
 * Destroys its whole object on the player's solid contact, delivered as a collision rather than a
 * trigger entry.
 */
#include "game/mechanics/remove_ground_collider.h"

#include "game/mechanics/lookups.h"

namespace game {

void RemoveGroundCollider::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (IsTagged(collision.collider)) engine::Destroy(gameObject());
}

}  // namespace game
