/*
 * Counts a teleport cooldown down each frame; the timer may end slightly below 0, which
 * CanTeleport accepts as run out.
 */
#include "game/mechanics/player_teleport_manager.h"

#include "engine/core/time.h"

namespace game {

void PlayerTeleportManager::Describe(engine::TypeBuilder<PlayerTeleportManager>& b) {
  b.Field("cooldownTime", &PlayerTeleportManager::cooldownTime);
}

void PlayerTeleportManager::Update() {
  if (teleportTimer > 0) teleportTimer -= engine::Time::deltaTime();
}

}  // namespace game
