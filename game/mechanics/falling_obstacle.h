#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"

namespace game {

/// An obstacle held in place until Drop makes its body dynamic, so gravity pulls it down.
/// Needs a Rigidbody2D on its object (kinematic, or otherwise kept from falling until then).
class FallingObstacle : public engine::Behaviour {
 public:
  /// Takes the body of its own object.
  void Start() override;
  /// Body type dynamic, mass 0.5, linear damping 0, angular damping 0.05. Calling it again
  /// changes nothing. Without a body it stops with an error.
  void Drop();

 private:
  engine::Ref<engine::Rigidbody2D> rb;
};

}  // namespace game
