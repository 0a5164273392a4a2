#include "game/mechanics/rotate_obstacle.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/time.h"
#include "game/mechanics/lookups.h"

namespace game {

namespace {

constexpr float kPause = 1;
constexpr float kCloseEnough = 0.1f;

float AngleBetween(engine::Quaternion a, engine::Quaternion b) {
  // A quaternion and its negative are the same rotation, so the sign is dropped; the cap at 1
  // keeps acos in range after rounding.
  float d = std::min(std::fabs(engine::Quaternion::Dot(a, b)), 1.0f);
  // The angle is twice the acos, in degrees: a dot product of 0.7071 gives 2 x 45 = 90.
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
  // The moves run inside this one routine rather than as routines of their own, so a swing makes
  // no allocation. A move that fails (no arm) ends with its error line and the swing goes on.
  while (true) {
    for (float angle : {0.0f, -90.0f}) {
      std::exception_ptr failed;
      try {
        const engine::Quaternion target = CompareTag(Tags::Reverse) ? engine::Quaternion::Euler(0, 180, angle)
                                                                     : engine::Quaternion::Euler(0, 0, angle);
        while (!MoveStep(target)) co_await engine::NextFrame{};
      } catch (...) {
        failed = std::current_exception();
      }
      if (failed) engine::LogRoutineError(this, failed);
      co_await engine::Seconds{kPause};
    }
  }
}

bool RotateObstacle::MoveStep(engine::Quaternion target) {
  engine::Transform* arm = daste_tigh1->transform();
  if (AngleBetween(arm->rotation(), target) <= kCloseEnough) {
    arm->SetRotation(target);
    return true;
  }
  arm->SetRotation(engine::Quaternion::Lerp(arm->rotation(), target, engine::Time::deltaTime() * rotationSpeed));
  return false;
}

}  // namespace game
