#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/render/render.h"

namespace game {

/// A word sign: touched by the player it fades out over `fadeDuration` (and shows again at the
/// next touch). In stage 1 (its own tag "s1") it instead advances the counter tagged "number"
/// from "0 / 4" to "4 / 4" and vanishes at once.
class Words : public engine::Behaviour {
 public:
  /// Seconds the fade takes.
  float fadeDuration = 1;

  /// Takes its sprite renderer and colour; without one it logs an error and disables itself.
  void Awake() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<Words>& b);

  /// The stage-1 counter's text after one more word: "0 / 4" to "4 / 4", any other text unchanged.
  static std::string NextCount(std::string_view text);

 private:
  void ChangeText();
  engine::Routine FadeOut();

  engine::Color startColor;
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
};

}  // namespace game
