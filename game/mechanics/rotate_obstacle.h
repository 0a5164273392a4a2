#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace game {

/// The swinging blade arm: at the player's first entry into its trigger zone the arm starts
/// swinging for good between the rotations (0, 0, 0) and (0, 0, -90), pausing 1 s at each end;
/// with the tag "reverse" between (0, 180, 0) and (0, 180, -90). Each move eases in: every frame
/// the arm turns the share frame time x rotationSpeed of what is left, snapping home within 0.1°.
class RotateObstacle : public engine::Behaviour {
 public:
  /// The arm whose world rotation the swing drives; set in the scene.
  engine::Ref<engine::GameObject> daste_tigh1;
  /// Blend rate per second of each move.
  float rotationSpeed = 5;

  void OnTriggerEnter2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<RotateObstacle>& b);

 private:
  engine::Routine RoutineRotate();
  /// One frame of a move toward `target`: true once the arm is there (snapped onto it).
  bool MoveStep(engine::Quaternion target);

  bool isRotating = false;
};

}  // namespace game
