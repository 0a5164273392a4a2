#pragma once

#include "engine/core/component_registry.h"
#include "engine/render/render.h"

namespace game {

/// Hook on deadly obstacles: the player controllers call ChangeSprite on a deadly contact,
/// before their own death handling. It does nothing yet; `newSprite` is kept for the stages.
class ObstacleChange : public engine::Behaviour {
 public:
  /// The sprite meant for the hit obstacle; set in the scene, read by nothing.
  engine::Sprite newSprite;

  /// Called on a deadly contact; does nothing.
  void ChangeSprite() {}

  static void Describe(engine::TypeBuilder<ObstacleChange>& b) {
    b.Field("newSprite", &ObstacleChange::newSprite).Method("ChangeSprite", &ObstacleChange::ChangeSprite);
  }
};

}  // namespace game
