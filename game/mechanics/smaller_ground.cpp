#include "game/mechanics/smaller_ground.h"

#include <cstring>

#include "engine/core/log.h"
#include "game/mechanics/lookups.h"
#include "game/mechanics/stage_move.h"

namespace game {

namespace {

constexpr StageMove kMoves[] = {
    {"s3", "smaller_ground", TransformChannel::LocalScaleX, 0.16f, 0.2f},
    {"s4", "smaller_ground", TransformChannel::LocalScaleX, 0.3f, 0.1f},
    {"s6", "smaller_ground_s6", TransformChannel::LocalScaleX, 0.3f, 0.1f},
    {"s32", "smaller_ground", TransformChannel::LocalScaleX, 0.16f, 0.2f},
};

// The floors of "s4" and "s6" then flatten: their Y scale goes from where it is to this value over
// the same time as the X phase, so the end state does not depend on the frame rate.
constexpr float kFlatY = 0.1219785f;
constexpr float kFlattenDuration = 0.1f;

bool Flattens(const StageMove& move) { return !std::strcmp(move.tag, "s4") || !std::strcmp(move.tag, "s6"); }

}  // namespace

void SmallerGround::Describe(engine::TypeBuilder<SmallerGround>& b) {
  b.Method("StartShrinking", &SmallerGround::StartShrinking);
}

void SmallerGround::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other)) StartShrinking();
}

void SmallerGround::StartShrinking() { StartCoroutine(Run()); }

engine::Routine SmallerGround::Run() {
  engine::Log::Info(tag());
  const StageMove* move = FindStageMove(kMoves, tag());
  if (!move) co_return;
  engine::Ref<engine::Transform> floor = FindRequired(move->objectName).transform();
  engine::Routine shrinking = RunStageMove(*floor, *move);
  co_await shrinking;
  if (Flattens(*move)) {
    engine::Routine flattening =
        TimedMove(floor, TransformChannel::LocalScaleY, floor->localScale().y, kFlatY, kFlattenDuration);
    co_await flattening;
    engine::Vector3 s = floor->localScale();
    floor->SetLocalScale({move->target, kFlatY, s.z});
  }
  engine::Log::Info(kShrunkLine);
}

}  // namespace game
