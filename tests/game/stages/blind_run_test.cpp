// Every stage from the second on holds a trap that a blind run cannot get past alive: holding Right,
// alone or with a jump every N frames, loses a life before it reaches the goal. (Each stage's replay,
// played by tests/e2e, shows that the stage can still be done without a death.)

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "tests/support/game_harness.h"

namespace game::test {
namespace {

constexpr int kStages = 73;
// A minute of play: longer than any stage takes to walk through, with the shipped replays' waits.
constexpr int kMaxFrames = 3000;

enum class Outcome { LostALife, ReachedTheGoal, Neither };

/// Holds Right from the first frame and, when `jumpEvery` is set, taps Space every `jumpEvery`
/// frames, until a life is lost, the goal is reached or the time is up.
Outcome BlindRun(int stage, int jumpEvery) {
  GameHarness h;
  if (!h.LoadScene("Stage" + std::to_string(stage))) {
    ADD_FAILURE() << "Stage" << stage << " does not load";
    return Outcome::Neither;
  }
  h.KeyDown(engine::KeyCode::Right);
  for (int frame = 1; frame <= kMaxFrames; ++frame) {
    if (jumpEvery && frame % jumpEvery == 0) h.KeyDown(engine::KeyCode::Space);
    if (jumpEvery && frame % jumpEvery == 1 && frame > 1) h.KeyUp(engine::KeyCode::Space);
    h.Step();
    // The controller's lines for a death with lives left and for the last life.
    if (h.Log().Contains("جان باقی ماند") || h.Log().Contains("جانها تمام شد")) return Outcome::LostALife;
    if (h.Log().Contains("Level Complete!")) return Outcome::ReachedTheGoal;
    h.Log().Clear();  // each frame's lines are looked at once
  }
  return Outcome::Neither;
}

class BlindRunTest : public ::testing::TestWithParam<int> {};

TEST_P(BlindRunTest, NoBlindRunReachesTheGoalWithoutLosingALife) {
  for (int jumpEvery : {0, 8, 12, 16, 25}) {
    SCOPED_TRACE(jumpEvery ? "holding Right, a jump every " + std::to_string(jumpEvery) + " frames"
                           : "holding Right");
    EXPECT_NE(BlindRun(GetParam(), jumpEvery), Outcome::ReachedTheGoal);
  }
}

INSTANTIATE_TEST_SUITE_P(Campaign, BlindRunTest, ::testing::Range(2, kStages + 1),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

}  // namespace
}  // namespace game::test
