#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

/// Spins its object about its own Y axis (which narrows and mirrors it on screen) until it meets a
/// collider tagged "Ground", where it removes itself. Meeting the ground needs a body and a solid
/// collider on its object.
class RotatorY : public engine::Behaviour {
 public:
  /// Degrees per second.
  float rotationSpeed = 500;

  void Update() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  static void Describe(engine::TypeBuilder<RotatorY>& b);

 private:
  bool can_rotate = true;
};

}  // namespace game
