#pragma once

#include "engine/core/component.h"

namespace game {

/// Stage 14's trigger zone (its object tagged "s14"): when the player enters it, the obstacle
/// "hidden_in_ground_obstacle1" pops up by 0.57 and the zone removes itself. Under any other tag
/// it does nothing.
class ObstacleComeUpFromGround : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
