#pragma once

#include "engine/core/component.h"

namespace game {

/// A floor that goes away when the player enters its trigger zone: its object is destroyed.
class RemoveGround : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
