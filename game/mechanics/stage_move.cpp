/*
 * Turns a table row chosen by stage tag into a timed move. RunTaggedMove looks the row up,
 * RunStageMove reads the start value and hands it to TimedMove, and the optional callback runs
 * only after the move completes.
 */
#include "game/mechanics/stage_move.h"

#include "engine/core/log.h"
#include "game/mechanics/lookups.h"

namespace game {

const StageMove* FindStageMove(std::span<const StageMove> table, std::string_view tag) {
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

// The tag is taken by value so the suspended routine owns its text; the table is only viewed, so
// its rows must outlive the run.
engine::Routine RunTaggedMove(std::string ownTag, const char* objectName, std::span<const StageMove> table,
                              std::function<void()> finished) {
  engine::Transform* moved = FindRequired(objectName).transform();
  engine::Log::Info(ownTag);
  const StageMove* move = FindStageMove(table, ownTag);
  if (!move) co_return;
  engine::Routine moving = RunStageMove(*moved, *move);
  co_await moving;
  engine::Log::Info(kDoorMovedLine);
  if (finished) finished();
}

}  // namespace game
