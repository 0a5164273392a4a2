/*
 * Changes the stage layout by object name when the player enters; the shift repeats, the removal
 * does not.
 */
#include "game/mechanics/move_obstacle.h"

#include <string>

#include "engine/core/log.h"
#include "game/mechanics/lookups.h"

namespace game {

void MoveObstacle::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!IsTagged(other)) return;
  engine::GameObject& moved = FindRequired("parent_trick_move1");
  engine::Log::Info("آبجکت پیدا شد: " + moved.name());
  engine::Transform* t = moved.transform();
  // Relative to the current position, so entries add up: x 4 becomes 5, then 6.
  t->SetPosition(t->position() + engine::Vector3{1, 0, 0});
  // Uses the lookup that tolerates a missing object, since later entries find it already
  // destroyed.
  if (engine::GameObject* gone = engine::GameObject::Find("trick_move1")) engine::Destroy(gone);
}

}  // namespace game
