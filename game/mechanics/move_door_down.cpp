/*
 * Runs a door move chosen by this object's tag, as a coroutine, and retires the trigger once the
 * move has finished.
 */
#include "game/mechanics/move_door_down.h"

#include "engine/core/log.h"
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

void MoveDoorDown::StartShrinking() { StartCoroutine(Run()); }

engine::Routine MoveDoorDown::Run() {
  // A missing door throws here, before the tag is logged or looked up.
  engine::Transform* door = FindRequired("door").transform();
  engine::Log::Info(tag());
  const StageMove* move = FindStageMove(kMoves, tag());
  if (!move) co_return;
  engine::Routine moving = RunStageMove(*door, *move);
  co_await moving;
  engine::Log::Info(kDoorMovedLine);
  // Done last because this object started the coroutine that is moving the door. A tag without a
  // row returns earlier, so the zone then stays in place.
  engine::Destroy(gameObject());
}

}  // namespace game
