#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/render/render.h"

namespace game {

/// Trails the player smoothly after every per-frame update, at a fixed zoom (8 world units tall).
/// Sits on the scene's camera.
class CameraFollow : public engine::Behaviour {
 public:
  /// What to follow; set in single-player stages, at run time by the co-op controller.
  engine::Ref<engine::Transform> playerTransform;
  /// Distance kept from the target; overwritten with (0, 0, -20) every frame.
  engine::Vector3 offset;

  void Start() override;
  void LateUpdate() override;

  static void Describe(engine::TypeBuilder<CameraFollow>& b) {
    b.Field("playerTransform", &CameraFollow::playerTransform).Field("offset", &CameraFollow::offset);
  }

 private:
  /// Fraction of the remaining distance covered per second of frame time.
  float smoothSpeed = 2;
  engine::Ref<engine::Camera> cam;
};

}  // namespace game
