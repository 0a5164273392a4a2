/*
 * Forwards player entries to the FallingObstacle found in Start, so Start must run before the
 * first entry is handled.
 */
#include "game/mechanics/obstacle_trigger.h"

#include "game/mechanics/falling_obstacle.h"
#include "game/mechanics/lookups.h"

namespace game {

void ObstacleTrigger::Start() { parentObstacle = gameObject()->GetComponentInParent<FallingObstacle>(); }

void ObstacleTrigger::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) parentObstacle->Drop();
}

}  // namespace game
