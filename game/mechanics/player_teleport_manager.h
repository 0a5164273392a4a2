#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

/// On the player object: the cooldown that keeps portals from sending the player straight back.
class PlayerTeleportManager : public engine::Behaviour {
 public:
  /// Seconds after a teleport during which portals refuse this player.
  float cooldownTime = 1;

  /// Counts the cooldown down by the frame time while it is above 0.
  void Update() override;
  /// True when the cooldown has run out.
  bool CanTeleport() const { return teleportTimer <= 0; }
  /// Starts the cooldown.
  void JustTeleported() { teleportTimer = cooldownTime; }
  static void Describe(engine::TypeBuilder<PlayerTeleportManager>& b);

 private:
  float teleportTimer = 0;
};

}  // namespace game
