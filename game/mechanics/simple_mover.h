#pragma once

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

namespace game {

/// Rises along its object's up axis at `speed`; once `maxHeight` above where it started it fades
/// its sprite's material out at `speed` alpha per second (still rising) and removes its object
/// when the alpha reaches 0. Without a sprite renderer it is removed as soon as it would fade.
class SimpleMover : public engine::Behaviour {
 public:
  /// Units per second, and alpha per second while fading.
  float speed = 2;
  /// Rise before the fade begins.
  float maxHeight = 2;

  /// Remembers its start position and its renderer.
  void Start() override;
  void Update() override;
  static void Describe(engine::TypeBuilder<SimpleMover>& b);

 private:
  engine::Vector3 startPos;
  bool isFading = false;
  engine::Ref<engine::SpriteRenderer> objRenderer;
};

}  // namespace game
