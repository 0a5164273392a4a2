#include "game/mechanics/bounce_pad.h"

#include "engine/physics/physics.h"

namespace game {

void BouncePad::Describe(engine::TypeBuilder<BouncePad>& b) { b.Field("bounceForce", &BouncePad::bounceForce); }

void BouncePad::OnCollisionEnter2D(const engine::Collision2D& collision) {
  // The normal points from the other body into the pad: downward for a body landing on top.
  if (collision.GetContact(0).normal.y >= 0) return;
  auto* body = collision.gameObject->GetComponent<engine::Rigidbody2D>();
  if (!body) return;
  body->SetVelocity({body->velocity().x, 0});
  body->AddForce({0, bounceForce}, engine::ForceMode2D::Impulse);
}

}  // namespace game
