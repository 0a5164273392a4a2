#pragma once
// The course of every timed move and fade: one step at once, then one per frame, each adding the
// frame's duration to the elapsed time and passing the clamped fraction elapsed / duration.

#include <functional>

#include "engine/core/routine.h"

namespace game {

/// Calls step(t) at once and then once per frame, t = clamp01(elapsed / duration) with elapsed
/// growing by the frame's duration before each call, while elapsed is below duration. Ends one
/// frame after the call that reached the duration (a duration of 0 or less makes no call).
engine::Routine StepOverTime(float duration, std::function<void(float)> step);

}  // namespace game
