#pragma once

#include "engine/core/component.h"

namespace game {

/// A trigger zone that, at each entry of the player, shifts "parent_trick_move1" by one unit to
/// the right and destroys "trick_move1" (when it is still there).
class MoveObstacle : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
