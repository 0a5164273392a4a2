/*
 * A tagged entry finds both blades by name, then makes them opaque through a shared helper.
 */
#include "game/mechanics/hidden_obstacle.h"

#include <string>

#include "engine/core/log.h"
#include "engine/render/render.h"
#include "game/mechanics/lookups.h"

namespace game {

namespace {

constexpr const char* kFoundLine = "آبجکت پیدا شد: ";

// Starts from the material's colour, not the sprite's current one, and changes only alpha: a
// material of (1, 1, 1, 0) gives (1, 1, 1, 1).
void Reveal(const engine::GameObject& blade) {
  auto& sprite = RequiredComponent<engine::SpriteRenderer>(blade, "sprite renderer");
  engine::Color c = sprite.materialColor();
  c.a = 1;
  sprite.SetColor(c);
}

}  // namespace

void HiddenObstacle::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!IsTagged(other)) return;
  engine::GameObject& first = FindRequired("mane_tigh_gheyb1");
  engine::Log::Info(std::string(kFoundLine) + first.name());
  // Looked up before either blade is revealed, so if this one is missing the first stays hidden
  // too.
  engine::GameObject& second = FindRequired("mane_tigh_gheyb2");
  engine::Log::Info(std::string(kFoundLine) + second.name());
  Reveal(first);
  Reveal(second);
}

}  // namespace game
