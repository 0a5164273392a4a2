#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"

namespace game {

/// Lengthens (Q held) and shortens (E held) a spring joint within its limits. Local keys only.
class RopeController : public engine::Behaviour {
 public:
  /// Set in the scene.
  engine::Ref<engine::SpringJoint2D> rope;
  float minLength = 1.0f;
  float maxLength = 5.0f;
  /// World units per second of a held key.
  float changeSpeed = 2.0f;

  void Update() override;

  static void Describe(engine::TypeBuilder<RopeController>& b);
};

}  // namespace game
