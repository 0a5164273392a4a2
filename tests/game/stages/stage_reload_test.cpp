// A stage is built again from the run's cached copy of its file at each death. Whatever the play
// before did to the scene in memory (a walk, traps sprung, objects moved, hidden or destroyed), the
// stage it builds is the one the first load built.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "app/scene_dump.h"
#include "engine/input/input.h"
#include "tests/support/game_harness.h"

namespace game::test {
namespace {

constexpr int kStages = 73;
constexpr int kPlayFrames = 150;

/// The stage's own objects as a dump shows them; the persistent managers carry the run along.
nlohmann::json StageObjects(const engine::Engine& engine) {
  nlohmann::json dump = app::DumpScene(engine);
  nlohmann::json out = nlohmann::json::array();
  for (const nlohmann::json& o : dump["objects"])
    if (!o["persistent"].get<bool>()) out.push_back(o);
  return out;
}

class StageReloadTest : public ::testing::TestWithParam<int> {};

TEST_P(StageReloadTest, AReloadAfterPlayBuildsWhatTheFirstLoadBuilt) {
  GameHarness h;
  const std::string stage = "Stage" + std::to_string(GetParam());
  ASSERT_TRUE(h.LoadScene(stage));
  const nlohmann::json first = StageObjects(h.Engine());
  ASSERT_FALSE(first.empty());

  h.KeyDown(engine::KeyCode::Right);
  for (int frame = 1; frame <= kPlayFrames; ++frame) {
    if (frame % 20 == 0) h.KeyDown(engine::KeyCode::Space);
    if (frame % 20 == 1) h.KeyUp(engine::KeyCode::Space);
    h.Step();
  }
  h.KeyUp(engine::KeyCode::Right);
  h.Step();

  ASSERT_TRUE(h.LoadScene(stage));
  const nlohmann::json again = StageObjects(h.Engine());
  ASSERT_EQ(again.size(), first.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i], first[i]) << first[i]["path"];
}

INSTANTIATE_TEST_SUITE_P(Campaign, StageReloadTest, ::testing::Range(1, kStages + 1),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

}  // namespace
}  // namespace game::test
