/*
 * Runs a one-row move table on the wall when the player enters or StartShrinking is called. Run
 * exits early when can_move is cleared or no row matches, and clears the flag only after the move
 * has finished.
 */
#include "game/mechanics/wall_go_up.h"

#include "engine/core/log.h"
#include "game/mechanics/lookups.h"
#include "game/mechanics/stage_move.h"

namespace game {

namespace {
constexpr StageMove kMoves[] = {
    {"s32", "sad_ground", TransformChannel::LocalPositionY, 1.55f, 0.1f},
};
}  // namespace

void WallGoUp::Describe(engine::TypeBuilder<WallGoUp>& b) { b.Method("StartShrinking", &WallGoUp::StartShrinking); }

void WallGoUp::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) StartShrinking();
}

void WallGoUp::StartShrinking() { StartCoroutine(Run()); }

engine::Routine WallGoUp::Run() {
  if (!can_move) co_return;
  // The lookup comes before the tag check, so it happens under any stage tag.
  engine::Transform* wall = FindRequired("sad_ground").transform();
  engine::Log::Info(tag());
  const StageMove* move = FindStageMove(kMoves, tag());
  if (!move) co_return;
  engine::Routine moving = RunStageMove(*wall, *move);
  co_await moving;
  engine::Log::Info(kDoorMovedLine);
  can_move = false;
}

}  // namespace game
