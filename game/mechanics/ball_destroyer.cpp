/*
 * Deactivates the ball instead of destroying it, so a launcher holding a reference can activate
 * and throw the same object again.
 */
#include "game/mechanics/ball_destroyer.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace game {

void BallDestroyer::OnCollisionEnter2D(const engine::Collision2D& collision) {
  engine::Log::Info("bd -> " + obstacleTag);
  if (collision.gameObject->CompareTag(obstacleTag)) gameObject()->SetActive(false);
}

}  // namespace game
