/*
 * Destroys its whole object once the player enters its trigger zone.
 */
#include "game/mechanics/trick.h"

#include "game/mechanics/lookups.h"

namespace game {

void Trick::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) engine::Destroy(gameObject());
}

}  // namespace game
