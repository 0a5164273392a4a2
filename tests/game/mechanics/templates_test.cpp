// Every shipped object template can be placed in a stage as it is: it loads, and running the
// stage for a second with the character standing still writes no error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/game_harness.h"

namespace game::test {
namespace {

TEST(TemplatesTest, EveryTemplatePlacedInAStageLoadsAndRunsWithoutErrors) {
  testing_support::TempDir root;
  std::filesystem::create_directories(root / "scenes");
  nlohmann::json scene = {{"include", {"stage_common"}}, {"objects", nlohmann::json::array()}};
  scene["objects"].push_back({{"name", "Floor"},
                              {"tag", "Ground"},
                              {"layer", "Ground"},
                              {"position", {0, -3.5, 0}},
                              {"components", {{{"type", "BoxCollider2D"}, {"size", {400, 1}}}}}});
  int placed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TRAPSTAGE_ASSETS_DIR) + "/templates")) {
    nlohmann::json t = nlohmann::json::parse(testing_support::ReadFile(entry.path()));
    if (t.contains("objects")) continue;  // a group that stages include, not a placeable object
    std::string name = entry.path().stem().string();
    // Far apart and above the character, so that nothing sets anything off.
    scene["objects"].push_back({{"name", "Placed_" + name}, {"template", name}, {"position", {20.0 * ++placed, 4, 0}}});
  }
  ASSERT_GT(placed, 20);
  testing_support::WriteFile(root / "scenes" / "AllTemplates.json", scene.dump(1));

  GameHarness h(HarnessOptions{{root.path.string()}});
  ASSERT_TRUE(h.LoadScene("AllTemplates")) << testing::PrintToString(h.Log().Lines());
  h.Step(50);
  EXPECT_EQ(h.Log().CountLevel(engine::LogLevel::Error), 0) << testing::PrintToString(h.Log().Lines());
}

}  // namespace
}  // namespace game::test
