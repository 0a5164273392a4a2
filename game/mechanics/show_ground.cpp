/*
 * Makes its sprite opaque on the player's solid contact by rewriting the colour with alpha 1; red,
 * green and blue keep their current values.
 */
#include "game/mechanics/show_ground.h"

#include "engine/core/log.h"
#include "engine/render/render.h"
#include "game/mechanics/lookups.h"

namespace game {

void ShowGround::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (!IsTagged(collision.collider)) return;
  engine::Log::Info("hit");
  auto& sprite = RequiredComponent<engine::SpriteRenderer>(*gameObject(), "sprite renderer");
  engine::Color c = sprite.color();
  c.a = 1;
  sprite.SetColor(c);
}

}  // namespace game
