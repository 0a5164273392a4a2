#pragma once
// The start-up guard: a scene object that makes sure the ad manager exists.

#include "engine/core/component.h"

namespace game {

/// Has no fields; acts once, when created.
class Bootstrap : public engine::Behaviour {
 public:
  /// Logs "BOOTSTRAP RUN" and creates the ad manager when its instance is missing.
  void Awake() override;
};

}  // namespace game
