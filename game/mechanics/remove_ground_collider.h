#pragma once

#include "engine/core/component.h"

namespace game {

/// A floor or block destroyed by the player's solid touch.
class RemoveGroundCollider : public engine::Behaviour {
 public:
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
