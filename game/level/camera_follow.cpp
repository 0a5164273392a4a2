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
  engine::Vector3 at = transform()->position();
  // A blend of 1 lands on the target exactly, not within rounding of it.
  engine::Vector3 next = t >= 1 ? target : engine::Vector3::Lerp(at, target, t);
  // A camera at rest on its target is left untouched: what follows its pose need not look again.
  if (next != at) transform()->SetPosition(next);
}

}  // namespace game
