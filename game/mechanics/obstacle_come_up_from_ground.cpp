/*
 * Raises one obstacle, found by name, when the player enters a zone that carries the stage tag,
 * then destroys the zone's object so the rise cannot repeat.
 */
#include "game/mechanics/obstacle_come_up_from_ground.h"

#include "game/mechanics/lookups.h"

namespace game {

namespace {
constexpr const char* kStageTag = "s14";
constexpr float kRise = 0.57f;
}  // namespace

void ObstacleComeUpFromGround::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!IsTagged(other) || !CompareTag(kStageTag)) return;
  engine::Transform* t = FindRequired("hidden_in_ground_obstacle1").transform();
  t->SetPosition(t->position() + engine::Vector3{0, kRise, 0});
  engine::Destroy(gameObject());
}

}  // namespace game
