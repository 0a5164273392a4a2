/*
 * Fades a sign out when the player enters its zone and, under the tag "s1", advances a counter
 * label. Awake stores the renderer and start colour that FadeOut relies on, and disables the
 * component when there is no renderer. An entry runs ChangeText first, then starts the fade if the
 * component is enabled.
 */
#include "game/mechanics/words.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/mechanics/lookups.h"
#include "game/mechanics/timed_move.h"

namespace game {

namespace {

constexpr const char* kStageOneTag = "s1";

struct CountStep {
  const char* before;
  const char* after;
};
constexpr CountStep kCount[] = {{"0 / 4", "1 / 4"}, {"1 / 4", "2 / 4"}, {"2 / 4", "3 / 4"}, {"3 / 4", "4 / 4"}};

}  // namespace

void Words::Describe(engine::TypeBuilder<Words>& b) { b.Field("fadeDuration", &Words::fadeDuration); }

// Matches the whole text exactly: "2 / 4" gives "3 / 4", while "4 / 4" or any other text comes
// back unchanged.
std::string Words::NextCount(std::string_view text) {
  for (const CountStep& s : kCount)
    if (text == s.before) return s.after;
  return std::string(text);
}

void Words::Awake() {
  spriteRenderer = GetComponent<engine::SpriteRenderer>();
  if (!spriteRenderer) {
    engine::Log::Error("Words on '" + name() + "' needs a SpriteRenderer on its object; the sign stays as it is");
    SetEnabled(false);
    return;
  }
  startColor = spriteRenderer->color();
}

void Words::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!IsTagged(other)) return;
  ChangeText();
  // Contacts reach disabled components too; a sign without a renderer has nothing to fade.
  if (enabled()) StartCoroutine(FadeOut());
}

void Words::ChangeText() {
  engine::Log::Info("نام آبجکت: " + name());
  engine::Log::Info("تگ آبجکت: " + tag());
  if (!CompareTag(kStageOneTag)) return;
  engine::GameObject* counter = engine::GameObject::FindWithTag(Tags::Number);
  // Throwing here leaves the label and the sign as they were and skips the fade, since all of
  // these come later.
  if (!counter) throw engine::MissingReference("no active object tagged 'number'");
  auto& label = RequiredComponent<engine::Text>(*counter, "text label");
  label.SetText(NextCount(label.text()));
  engine::Destroy(gameObject());
}

engine::Routine Words::FadeOut() {
  // Each fade begins at the colour read in Awake, so a second entry restarts from that alpha, not
  // the current one.
  const engine::Color from = startColor;
  engine::Routine fading = StepOverTime(fadeDuration, [this, from](float t) {
    spriteRenderer->SetColor({from.r, from.g, from.b, engine::math::LerpUnclamped(from.a, 0, t)});
  });
  co_await fading;
  // Ends at alpha 0 even when fadeDuration is 0 or less and no step ran.
  spriteRenderer->SetColor({from.r, from.g, from.b, 0});
}

}  // namespace game
