#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/routine.h"

namespace game {

/// Shrinks a floor's local X scale: "smaller_ground" to 0.16 over 0.2 s in stages "s3" and "s32";
/// in "s4" ("smaller_ground") and "s6" ("smaller_ground_s6") to 0.3 over 0.1 s, then its Y scale
/// to 0.1219785 over 0.1 s. Under any other tag a run only logs the tag.
class SmallerGround : public engine::Behaviour {
 public:
  /// The player entering the trigger zone starts a run.
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  /// Starts a run, as a player entry does (runs are not guarded against each other).
  void StartShrinking();
  static void Describe(engine::TypeBuilder<SmallerGround>& b);

 private:
  engine::Routine Run();
};

}  // namespace game
