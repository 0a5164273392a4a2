#include "game/mechanics/rotate_obstacle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "game/mechanics/lookups.h"

namespace game {

namespace {

constexpr float kPause = 1;
constexpr float kCloseEnough = 0.1f;

float AngleBetween(engine::Quaternion a, engine::Quaternion b) {
  float d = std::min(std::fabs(engine::Quaternion::Dot(a, b)), 1.0f);
  return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * 57.29578f;
}

}  // namespace

void RotateObstacle::Describe(engine::TypeBuilder<RotateObstacle>& b) {
  b.Field("daste_tigh1", &RotateObstacle::daste_tigh1).Field("rotationSpeed", &RotateObstacle::rotationSpeed);
}

void RotateObstacle::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other) && !isRotating) StartCoroutine(RoutineRotate());
}

engine::Routine RotateObstacle::RoutineRotate() {
  isRotating = true;
  // Each move is a run of its own: one that fails (no arm) ends with its error and the swing goes on.
  while (true) {
    engine::Routine down = RotateToAngle(0);
    co_await engine::Guarded{down};
    co_await engine::Seconds{kPause};
    engine::Routine up = RotateToAngle(-90);
    co_await engine::Guarded{up};
    co_await engine::Seconds{kPause};
  }
}

engine::Routine RotateObstacle::RotateToAngle(float targetAngle) {
  const engine::Quaternion target = CompareTag(Tags::Reverse) ? engine::Quaternion::Euler(0, 180, targetAngle)
                                                               : engine::Quaternion::Euler(0, 0, targetAngle);
  while (true) {
    engine::Transform* arm = daste_tigh1->transform();
    if (AngleBetween(arm->rotation(), target) <= kCloseEnough) break;
    arm->SetRotation(engine::Quaternion::Lerp(arm->rotation(), target, engine::Time::deltaTime() * rotationSpeed));
    co_await engine::NextFrame{};
  }
  daste_tigh1->transform()->SetRotation(target);
}

}  // namespace game
