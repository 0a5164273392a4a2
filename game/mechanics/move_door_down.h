#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/routine.h"

namespace game {

/// Drops the object named "door" to local Y -2.405 over 0.2 s in stage "s29", then removes its
/// own object. Under any other tag a run only logs the tag.
class MoveDoorDown : public engine::Behaviour {
 public:
  /// The player entering the trigger zone starts a run.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  /// Starts a run, as a player entry does (runs are not guarded against each other).
  void StartShrinking();
  static void Describe(engine::TypeBuilder<MoveDoorDown>& b);
};

}  // namespace game
