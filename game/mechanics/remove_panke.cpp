/*
 * Turns a suspended body loose when the player enters the zone: switching it to dynamic lets
 * gravity act, and the remaining setters fix how it falls.
 */
#include "game/mechanics/remove_panke.h"

#include "game/mechanics/lookups.h"

namespace game {

void RemovePanke::Describe(engine::TypeBuilder<RemovePanke>& b) { b.Field("panke_rb", &RemovePanke::panke_rb); }

void RemovePanke::OnTriggerEnter2D(engine::Collider2D* other) {
  engine::Rigidbody2D* fan = panke_rb.Get();
  if (!IsTagged(other) || !fan) return;
  fan->SetBodyType(engine::RigidbodyType2D::Dynamic);
  fan->SetMass(5);
  fan->SetGravityScale(1);
  fan->SetDrag(0);
  fan->SetAngularDrag(0.05f);
}

}  // namespace game
