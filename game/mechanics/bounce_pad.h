#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

/// A pad that throws upward whatever body comes down onto it: the body's vertical speed is set
/// to 0, then it gets an upward impulse of `bounceForce` (it leaves at bounceForce / mass).
/// Bodies touching it from a side or from below are not thrown.
class BouncePad : public engine::Behaviour {
 public:
  /// Size of the upward impulse.
  float bounceForce = 10;

  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  static void Describe(engine::TypeBuilder<BouncePad>& b);
};

}  // namespace game
