/*
 * A trigger that works once, since setting it off destroys the zone itself.
 */
#include "game/mechanics/destroy_self_and_parent.h"

#include "game/mechanics/lookups.h"

namespace game {

void DestroySelfAndParent::Describe(engine::TypeBuilder<DestroySelfAndParent>& b) {
  b.Field("playerTag", &DestroySelfAndParent::playerTag);
}

void DestroySelfAndParent::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!IsTagged(other, playerTag)) return;
  if (engine::Transform* parent = transform()->parent()) engine::Destroy(parent->gameObject());
  // Needed for a zone without a parent; with one, this object would already go as its child.
  engine::Destroy(gameObject());
}

}  // namespace game
