#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

namespace game {

/// A portal: a player entering its trigger zone is moved to `destinationPortal` (its velocity
/// kept), unless the player's PlayerTeleportManager is still cooling down from a teleport.
class PortalTeleport : public engine::Behaviour {
 public:
  /// Where the player goes, normally into another portal; set in the scene.
  engine::Ref<engine::Transform> destinationPortal;

  void OnTriggerEnter2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<PortalTeleport>& b);
};

}  // namespace game
