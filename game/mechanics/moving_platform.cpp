/*
 * Trigger events set a flag, and Update raises the target while it is set, then hands over to the
 * player controller's death step at the top. Leaving only pauses the rise, as nothing here lowers
 * the target again.
 */
#include "game/mechanics/moving_platform.h"

#include "engine/core/time.h"
#include "game/level/player_movement.h"
#include "game/mechanics/lookups.h"

namespace game {

void MovingPlatform::Describe(engine::TypeBuilder<MovingPlatform>& b) {
  b.Field("targetObject", &MovingPlatform::targetObject)
      .Field("moveSpeed", &MovingPlatform::moveSpeed)
      .Field("maxHeight", &MovingPlatform::maxHeight)
      .Field("playerMovement", &MovingPlatform::playerMovement);
}

void MovingPlatform::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) isPlayerInside = true;
}

void MovingPlatform::OnTriggerExit2D(engine::Collider2D* other) {
  if (IsTagged(other)) isPlayerInside = false;
}

void MovingPlatform::Update() {
  engine::GameObject* target = targetObject.Get();
  if (!target || !isPlayerInside) return;
  engine::Transform* t = target->transform();
  // From height 0 with the default values the rise takes 1.5 seconds. The height is tested before
  // each step, so the last step can end slightly above maxHeight.
  if (t->position().y < maxHeight) {
    t->Translate(0, moveSpeed * engine::Time::deltaTime(), 0);
    return;
  }
  // One death per stay: the player has to leave and come back to be inside again.
  isPlayerInside = false;
  // Called directly, so unlike a deadly contact it does not deactivate the character first.
  playerMovement->Respawn();
}

}  // namespace game
