#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/physics/physics.h"

namespace game {

/// The ball launcher: hides its balls at start; when the player enters its trigger zone it puts
/// them back at their start positions and throws them up one after another, one second apart.
/// An entry during a running sequence does nothing.
class BallJumper : public engine::Behaviour {
 public:
  /// The balls, in launch order; set in the scene. Missing entries are skipped but still cost
  /// their second.
  std::vector<engine::Ref<engine::Rigidbody2D>> ballList;
  /// Upward impulse of each launch (with mass 10, 150 leaves at 15 units per second).
  float jumpForce = 150;

  /// Records each ball's start position, hides it and sets its mass to 10.
  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<BallJumper>& b);

 private:
  engine::Routine JumpSequence();

  float timeBetweenJumps = 1;
  bool isRunning = false;
  // By index of ballList; entries of missing balls are never read.
  std::vector<engine::Vector3> startPositions;
};

}  // namespace game
