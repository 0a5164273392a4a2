#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

class PlayerMovement;

/// The rising platform: while the player is inside its trigger zone the target rises along its
/// own up axis; once the target's world y reaches maxHeight the player dies (one life per stay).
class MovingPlatform : public engine::Behaviour {
 public:
  /// The object that rises; set in the scene.
  engine::Ref<engine::GameObject> targetObject;
  /// Units per second.
  float moveSpeed = 2;
  /// World height at which the rise ends and the player dies.
  float maxHeight = 3;
  /// The stage's player controller, whose death step runs at the top; set in the scene.
  engine::Ref<PlayerMovement> playerMovement;

  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  void OnTriggerExit2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<MovingPlatform>& b);

 private:
  bool isPlayerInside = false;
};

}  // namespace game
