#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/routine.h"

namespace game {

/// Slides the object named "door" sideways: in stage "s5" to local X 37.69, in "s6" to 167.4,
/// over 0.2 s. Its own object's tag picks the stage; under any other tag a run only logs the tag.
class MoveDoor : public engine::Behaviour {
 public:
  /// The player entering the trigger zone starts a run.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  /// Starts a run, as a player entry does (runs are not guarded against each other).
  void StartShrinking();
  static void Describe(engine::TypeBuilder<MoveDoor>& b);
};

}  // namespace game
