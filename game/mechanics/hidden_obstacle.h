#pragma once

#include "engine/core/component.h"

namespace game {

/// A trigger zone that reveals the two hidden blades "mane_tigh_gheyb1" and "mane_tigh_gheyb2"
/// when the player enters it: each blade's sprite takes its material's colour, fully opaque.
class HiddenObstacle : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
