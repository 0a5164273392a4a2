/*
 * Reads and writes single numbers of a transform and animates one of them. TimedMove lets
 * StepOverTime supply the progress, turns it into a channel value and stores that through
 * WriteLocal.
 */
#include "game/mechanics/timed_move.h"

#include <utility>

#include "engine/core/math.h"

namespace game {

float ReadLocal(const engine::Transform& t, TransformChannel channel) {
  switch (channel) {
    case TransformChannel::LocalPositionX: return t.localPosition().x;
    case TransformChannel::LocalPositionY: return t.localPosition().y;
    case TransformChannel::LocalScaleX: return t.localScale().x;
    case TransformChannel::LocalScaleY: return t.localScale().y;
  }
  return 0;
}

void WriteLocal(engine::Transform& t, TransformChannel channel, float value) {
  // Read afresh on each write, so changes made to the other axes between two steps of a move
  // survive.
  engine::Vector3 p = t.localPosition();
  engine::Vector3 s = t.localScale();
  switch (channel) {
    case TransformChannel::LocalPositionX: p.x = value; return t.SetLocalPosition(p);
    case TransformChannel::LocalPositionY: p.y = value; return t.SetLocalPosition(p);
    case TransformChannel::LocalScaleX: s.x = value; return t.SetLocalScale(s);
    case TransformChannel::LocalScaleY: s.y = value; return t.SetLocalScale(s);
  }
}

engine::Routine TimedMove(engine::Ref<engine::Transform> target, TransformChannel channel, float from, float to,
                          float duration) {
  // Going from 1 to 0.3, a step with t = 0.5 writes 0.65.
  engine::Routine steps = StepOverTime(duration, [target, channel, from, to](float t) {
    WriteLocal(*target, channel, engine::math::LerpUnclamped(from, to, t));
  });
  co_await steps;
  // Lands exactly on the end value, whatever t the last step had.
  WriteLocal(*target, channel, to);
}

}  // namespace game
