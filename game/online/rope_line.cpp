/*
 * Sets up a line with two points once, then moves its ends to the two transforms every frame.
 */
#include "game/online/rope_line.h"

#include "engine/core/game_object.h"

namespace game {

void RopeLine::Describe(engine::TypeBuilder<RopeLine>& b) {
  b.Field("anchorPoint", &RopeLine::anchorPoint).Field("pendulumPoint", &RopeLine::pendulumPoint);
}

void RopeLine::Start() {
  lineRenderer = GetComponent<engine::LineRenderer>();
  lineRenderer->SetPositionCount(2);
  lineRenderer->startWidth = 0.05f;
  lineRenderer->endWidth = 0.05f;
}

void RopeLine::Update() {
  // Both ends are needed; with either one missing, the line keeps its last points.
  if (!anchorPoint || !pendulumPoint) return;
  lineRenderer->SetPosition(0, anchorPoint->position());
  lineRenderer->SetPosition(1, pendulumPoint->position());
}

}  // namespace game
