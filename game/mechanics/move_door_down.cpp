/*
 * Runs a tag-keyed door move and passes RunTaggedMove a completion callback that destroys the
 * object carrying this component, not the door; the callback holds a Ref because the move outlasts
 * the call.
 */
#include "game/mechanics/move_door_down.h"

#include "game/mechanics/lookups.h"
#include "game/mechanics/stage_move.h"

namespace game {

namespace {
constexpr StageMove kMoves[] = {
    {"s29", "door", TransformChannel::LocalPositionY, -2.405f, 0.2f},
};
}  // namespace

void MoveDoorDown::Describe(engine::TypeBuilder<MoveDoorDown>& b) {
  b.Method("StartShrinking", &MoveDoorDown::StartShrinking);
}

void MoveDoorDown::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) StartShrinking();
}

void MoveDoorDown::StartShrinking() {
  engine::Ref<MoveDoorDown> self(this);
  StartCoroutine(RunTaggedMove(tag(), "door", kMoves, [self] { engine::Destroy(self->gameObject()); }));
}

}  // namespace game
