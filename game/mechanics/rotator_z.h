#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"

namespace game {

/// Spins its object about its own Z axis for ever (a saw blade).
class RotatorZ : public engine::Behaviour {
 public:
  /// Degrees per second.
  float rotationSpeed = 500;

  void Update() override;
  static void Describe(engine::TypeBuilder<RotatorZ>& b);

 private:
  // The last frame's turn and the bits of its angle: at a steady speed and frame time each frame
  // turns by the very same quaternion, made once instead of from sines every frame.
  std::optional<uint32_t> turnAngleBits;
  engine::Quaternion turn;
};

}  // namespace game
