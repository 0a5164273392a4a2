/*
 * Looks up a stage's move by tag and runs it as a timed move on one channel, taking the start
 * value at the moment of the call.
 */
#include "game/mechanics/stage_move.h"

namespace game {

const StageMove* FindStageMove(std::span<const StageMove> table, std::string_view tag) {
  // Tags are compared by their characters, not by pointer, and case counts.
  for (const StageMove& row : table)
    if (tag == row.tag) return &row;
  return nullptr;
}

float StartValue(const engine::Transform& t, TransformChannel channel) {
  switch (channel) {
    case TransformChannel::LocalPositionX: return t.position().x;
    case TransformChannel::LocalPositionY: return t.position().y;
    default: return ReadLocal(t, channel);
  }
}

engine::Routine RunStageMove(engine::Transform& moved, const StageMove& move) {
  return TimedMove(&moved, move.channel, StartValue(moved, move.channel), move.target, move.duration);
}

}  // namespace game
