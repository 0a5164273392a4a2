#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

class FallingObstacle;

/// The trigger zone of a falling obstacle, on the obstacle's object or below it in the
/// hierarchy: every entry of the player drops the obstacle.
class ObstacleTrigger : public engine::Behaviour {
 public:
  /// Takes the FallingObstacle of its own object or of the nearest ancestor that has one.
  void Start() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;

 private:
  engine::Ref<FallingObstacle> parentObstacle;
};

}  // namespace game
