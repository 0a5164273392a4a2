#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"

namespace game {

/// The trigger zone of a hanging fan: when the player enters it, the fan's body becomes
/// dynamic and falls (mass 5, gravity scale 1, linear damping 0, angular damping 0.05).
class RemovePanke : public engine::Behaviour {
 public:
  /// The fan's body; set in the scene. Unset or gone: an entry does nothing.
  engine::Ref<engine::Rigidbody2D> panke_rb;

  void OnTriggerEnter2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<RemovePanke>& b);
};

}  // namespace game
