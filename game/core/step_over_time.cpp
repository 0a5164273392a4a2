#include "game/core/step_over_time.h"

#include <utility>

#include "engine/core/math.h"
#include "engine/core/time.h"

namespace game {

engine::Routine StepOverTime(float duration, std::function<void(float)> step) {
  float elapsed = 0;
  while (elapsed < duration) {
    // The frame's duration even for the first step, which a contact callback may run.
    elapsed += engine::Time::frameDuration();
    step(engine::math::Clamp01(elapsed / duration));
    co_await engine::NextFrame{};
  }
}

}  // namespace game
