#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

/// Spins its object about its own Z axis for ever (a saw blade).
class RotatorZ : public engine::Behaviour {
 public:
  /// Degrees per second.
  float rotationSpeed = 500;

  void Update() override;
  static void Describe(engine::TypeBuilder<RotatorZ>& b);
};

}  // namespace game
