#pragma once

#include "engine/core/component.h"

namespace game {

/// An invisible block that becomes opaque at each solid touch of the player (logging "hit").
class ShowGround : public engine::Behaviour {
 public:
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

}  // namespace game
