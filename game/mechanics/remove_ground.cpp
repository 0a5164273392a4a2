/*
 * Destroys the whole object, not just its collider, on a player's trigger entry.
 */
#include "game/mechanics/remove_ground.h"

#include "game/mechanics/lookups.h"

namespace game {

void RemoveGround::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) engine::Destroy(gameObject());
}

}  // namespace game
