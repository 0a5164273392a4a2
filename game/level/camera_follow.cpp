#include "game/level/camera_follow.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"

namespace game {

void CameraFollow::Start() {
  cam = GetComponent<engine::Camera>();
  cam->SetOrthographicSize(4);
}

void CameraFollow::LateUpdate() {
  offset = {0, 0, -20};
  if (!playerTransform) return;
  engine::Vector3 target = playerTransform->position() + offset;
  float t = engine::math::Clamp01(smoothSpeed * engine::Time::deltaTime());
  // A blend of 1 lands on the target exactly, not within rounding of it.
  transform()->SetPosition(t >= 1 ? target : engine::Vector3::Lerp(transform()->position(), target, t));
}

}  // namespace game
