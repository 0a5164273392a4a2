/*
 * Moves an entering player to the destination portal and starts a cooldown kept on the player, not
 * on the portal, so a portal at the destination refuses the player while it lasts.
 */
#include "game/mechanics/portal_teleport.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/mechanics/lookups.h"
#include "game/mechanics/player_teleport_manager.h"

namespace game {

void PortalTeleport::Describe(engine::TypeBuilder<PortalTeleport>& b) {
  b.Field("destinationPortal", &PortalTeleport::destinationPortal);
}

void PortalTeleport::OnTriggerEnter2D(engine::Collider2D* other) {
  engine::Log::Info("in1");
  if (!IsTagged(other)) return;
  engine::Log::Info("in2");
  auto* cooldown = other->GetComponent<PlayerTeleportManager>();
  // A player object without a PlayerTeleportManager is never teleported.
  if (!cooldown || !cooldown->CanTeleport()) return;
  engine::Log::Info("in3");
  other->transform()->SetPosition(destinationPortal->position());
  cooldown->JustTeleported();
}

}  // namespace game
