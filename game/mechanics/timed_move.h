#pragma once
// Timed moves of one number of a transform, stepped by StepOverTime.

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/transform.h"
#include "game/core/step_over_time.h"

namespace game {

/// One number of a transform that a scripted move writes.
enum class TransformChannel { LocalPositionX, LocalPositionY, LocalScaleX, LocalScaleY };

/// The local value of the channel.
float ReadLocal(const engine::Transform& t, TransformChannel channel);
/// Writes one number, keeping the other local coordinates as they are at this moment.
void WriteLocal(engine::Transform& t, TransformChannel channel, float value);

// Callers keep the routines they await in named locals: GCC 12 destroys some temporaries of a
// co_await expression twice.

/// Moves one channel of `target` linearly from `from` to `to` over `duration` seconds with
/// StepOverTime, then writes `to` itself. A target destroyed meanwhile stops it with an error.
engine::Routine TimedMove(engine::Ref<engine::Transform> target, TransformChannel channel, float from, float to,
                          float duration);

}  // namespace game
