#pragma once
// Timed moves and fades: one step at once, then one per frame, each adding the frame time to the
// elapsed time and writing the value at the clamped fraction elapsed / duration.

#include <functional>

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"

namespace game {

/// One number of a transform that a scripted move writes.
enum class TransformChannel { LocalPositionX, LocalPositionY, LocalScaleX, LocalScaleY };

/// The local value of the channel.
float ReadLocal(const engine::Transform& t, TransformChannel channel);
/// Writes one number, keeping the other local coordinates as they are at this moment.
void WriteLocal(engine::Transform& t, TransformChannel channel, float value);

/// Calls step(t) at once and then once per frame, t = clamp01(elapsed / duration) with elapsed
/// growing by the frame time before each call, while elapsed is below duration. Ends one frame
/// after the call that reached the duration (a duration of 0 or less makes no call).
engine::Routine StepOverTime(float duration, std::function<void(float)> step);

// Callers keep the routines they await in named locals: GCC 12 destroys some temporaries of a
// co_await expression twice.

/// Moves one channel of `target` linearly from `from` to `to` over `duration` seconds with
/// StepOverTime, then writes `to` itself. A target destroyed meanwhile stops it with an error.
engine::Routine TimedMove(engine::Ref<engine::Transform> target, TransformChannel channel, float from, float to,
                          float duration);

}  // namespace game
