#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/routine.h"

namespace game {

/// Raises the wall named "sad_ground" to local Y 1.55 over 0.1 s in stage "s32", once: after a
/// completed rise later runs do nothing. Under any other tag a run only logs the tag.
class WallGoUp : public engine::Behaviour {
 public:
  /// The player entering the trigger zone starts a run.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  /// Starts a run, as a player entry does (runs are not guarded against each other).
  void StartShrinking();
  static void Describe(engine::TypeBuilder<WallGoUp>& b);
  bool can_move = true;
};

}  // namespace game
