#pragma once

#include "engine/core/component.h"

namespace game {

/// A fake block: destroyed when the player enters its trigger zone.
class Trick : public engine::Behaviour {
 public:
  void OnTriggerEnter2D(engine::Collider2D* other) override;
};

}  // namespace game
