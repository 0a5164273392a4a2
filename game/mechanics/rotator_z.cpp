/*
 * Turns its object about Z by speed times frame time, so the rate does not depend on the frame
 * rate.
 */
#include "game/mechanics/rotator_z.h"

#include "engine/core/time.h"
#include "engine/core/transform.h"

namespace game {

void RotatorZ::Describe(engine::TypeBuilder<RotatorZ>& b) { b.Field("rotationSpeed", &RotatorZ::rotationSpeed); }

void RotatorZ::Update() { transform()->Rotate(0, 0, rotationSpeed * engine::Time::deltaTime()); }

}  // namespace game
