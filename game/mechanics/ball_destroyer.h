#pragma once

#include <string>

#include "engine/core/component.h"

namespace game {

/// On a launched ball: logs every solid contact and hides the ball when what it hit is tagged
/// "Obstacle" (until its launcher throws it again).
class BallDestroyer : public engine::Behaviour {
 public:
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

 private:
  std::string obstacleTag = "Obstacle";
};

}  // namespace game
