/*
 * Moves its object up each frame, then fades and destroys it once the rise is complete.
 */
#include "game/mechanics/simple_mover.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace game {

void SimpleMover::Describe(engine::TypeBuilder<SimpleMover>& b) {
  b.Field("speed", &SimpleMover::speed).Field("maxHeight", &SimpleMover::maxHeight);
}

void SimpleMover::Start() {
  startPos = transform()->position();
  objRenderer = GetComponent<engine::SpriteRenderer>();
}

void SimpleMover::Update() {
  float dt = engine::Time::deltaTime();
  engine::Transform* t = transform();
  t->Translate(0, speed * dt, 0);
  // The flag is never cleared, so a started fade runs to its end. At the defaults, the rise takes
  // 1 s and a fade from alpha 1 takes 0.5 s.
  if (t->position().y >= startPos.y + maxHeight) isFading = true;
  if (!isFading) return;
  engine::SpriteRenderer* r = objRenderer.Get();
  if (!r) {
    engine::Destroy(gameObject());
    return;
  }
  engine::Color c = r->materialColor();
  c.a -= speed * dt;
  r->SetMaterialColor(c);
  if (c.a <= 0) engine::Destroy(gameObject());
}

}  // namespace game
