/*
 * Starts a wall's one-time rise on player contact or a direct call, leaving the move itself to
 * RunTaggedMove.
 */
#include "game/mechanics/wall_go_up.h"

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

void WallGoUp::StartShrinking() {
  if (!can_move) return;
  engine::Ref<WallGoUp> self(this);
  // The flag drops only when the move completes, so a run that finds no row leaves it true.
  StartCoroutine(RunTaggedMove(tag(), "sad_ground", kMoves, [self] { self->can_move = false; }));
}

}  // namespace game
