/*
 * Turns the object each frame by rotationSpeed times frame time: 500 over 0.02 s gives 10 degrees.
 */
#include "game/mechanics/rotator_z.h"

#include <bit>

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

void RotatorZ::Describe(engine::TypeBuilder<RotatorZ>& b) { b.Field("rotationSpeed", &RotatorZ::rotationSpeed); }

void RotatorZ::Update() {
  float degrees = rotationSpeed * engine::Time::deltaTime();
  auto bits = std::bit_cast<uint32_t>(degrees);
  // The optional starts empty and so differs from any bits, which makes the first frame build the
  // turn.
  if (turnAngleBits != bits) {
    turn = engine::Quaternion::Euler(0, 0, degrees);
    turnAngleBits = bits;
  }
  transform()->Rotate(turn);
}

}  // namespace game
