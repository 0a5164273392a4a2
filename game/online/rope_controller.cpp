/*
 * Changes a joint's rest length from held keys, scaled by frame time so the speed does not depend
 * on the frame rate.
 */
#include "game/online/rope_controller.h"

#include "engine/core/time.h"
#include "engine/input/input.h"

namespace game {

void RopeController::Describe(engine::TypeBuilder<RopeController>& b) {
  b.Field("rope", &RopeController::rope)
      .Field("minLength", &RopeController::minLength)
      .Field("maxLength", &RopeController::maxLength)
      .Field("changeSpeed", &RopeController::changeSpeed);
}

void RopeController::Update() {
  float dt = engine::Time::deltaTime();
  if (engine::Input::GetKey(engine::KeyCode::Q)) rope->distance += changeSpeed * dt;
  if (engine::Input::GetKey(engine::KeyCode::E)) rope->distance -= changeSpeed * dt;
  // Checked every frame, even without a key. With the defaults, 4.9 plus 0.2 gives 5.1 and is cut
  // to 5.
  if (rope->distance < minLength)
    rope->distance = minLength;
  else if (rope->distance > maxLength)
    rope->distance = maxLength;
}

}  // namespace game
