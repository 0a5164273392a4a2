/*
 * Hands a table of tag-keyed door moves to RunTaggedMove, which uses this object's own tag to
 * choose the row; trigger entry and the registered StartShrinking method share that path.
 */
#include "game/mechanics/move_door.h"

#include "game/mechanics/lookups.h"
#include "game/mechanics/stage_move.h"

namespace game {

namespace {
constexpr StageMove kMoves[] = {
    {"s5", "door", TransformChannel::LocalPositionX, 37.69f, 0.2f},
    {"s6", "door", TransformChannel::LocalPositionX, 167.4f, 0.2f},
};
}  // namespace

void MoveDoor::Describe(engine::TypeBuilder<MoveDoor>& b) { b.Method("StartShrinking", &MoveDoor::StartShrinking); }

void MoveDoor::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) StartShrinking();
}

void MoveDoor::StartShrinking() { StartCoroutine(RunTaggedMove(tag(), "door", kMoves)); }

}  // namespace game
