// Every stage ships a replay (assets/stages/StageN.input) that completes it from a fresh start:
// played headless, it reaches the goal without losing a life, the Programmer's line shows, and the
// next stage is saved and loaded.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "game_run.h"

namespace {

constexpr int kStages = 73;
constexpr int kFramesToNextStage = 200 + 5;  // the goal loads the next stage 4 s (200 frames) later

struct Replay {
  std::string script;
  int goalFrame = 0;  // from the replay's "# goal: frame N" line
};

Replay ReadReplay(int stage) {
  Replay r;
  std::ifstream in(std::string(TRAPSTAGE_ASSETS_DIR) + "/stages/Stage" + std::to_string(stage) + ".input");
  std::stringstream s;
  s << in.rdbuf();
  r.script = s.str();
  std::smatch m;
  if (std::regex_search(r.script, m, std::regex("# goal: frame ([0-9]+)"))) r.goalFrame = std::stoi(m[1]);
  return r;
}

/// The text of the stage-end line and whether it is on screen, from a scene dump.
std::pair<std::string, bool> ShownLine(const std::string& dumpText) {
  nlohmann::json dump = nlohmann::json::parse(dumpText, nullptr, false);
  if (dump.is_discarded()) return {"(no scene dump)", false};
  for (const auto& o : dump["objects"])
    if (o["tag"] == "sentense")
      for (const auto& c : o["components"])
        if (c["type"] == "Text") return {c["fields"].value("text", ""), o["activeInHierarchy"].get<bool>()};
  return {"(no text tagged sentense)", false};
}

class StageReplayTest : public e2e::GameRunTest, public ::testing::WithParamInterface<int> {
 protected:
  /// A fresh start: no saved state and no log from an earlier run.
  void Reset() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
  }
};

TEST_P(StageReplayTest, CompletesTheStageWithoutALostLife) {
  const int stage = GetParam();
  const std::string scene = "Stage" + std::to_string(stage);
  const int next = stage == kStages ? 1 : stage + 1;
  Replay replay = ReadReplay(stage);
  ASSERT_GT(replay.goalFrame, 0) << scene << ".input has no '# goal: frame N' line";
  // Shortly after the goal: the line is on screen.
  ASSERT_EQ(Run(scene, replay.goalFrame + 50, replay.script, "--dump-scene " + (dir / "end.json").string()),
            0)
      << Read("stdout.txt");
  auto [line, shown] = ShownLine(Read("end.json"));
  EXPECT_TRUE(shown) << line;
  EXPECT_EQ(line.rfind("Programmer: ", 0), 0u) << line;

  // Four seconds later: the next stage is saved and loaded, and no life was lost on the way.
  Reset();
  ASSERT_EQ(Run(scene, replay.goalFrame + kFramesToNextStage, replay.script), 0) << Read("stdout.txt");
  std::string log = Log();
  EXPECT_EQ(log.find("جان باقی ماند"), std::string::npos) << "a life was lost";
  EXPECT_EQ(log.find("جانها تمام شد"), std::string::npos) << "the lives ran out";
  EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
  EXPECT_NE(log.find("تگ آبجکت: s" + std::to_string(stage) + "\n"), std::string::npos) << log;
  EXPECT_NE(Store().find("SavedStage int " + std::to_string(next) + "\n"), std::string::npos) << Store();
  EXPECT_NE(Read("stdout.txt").find("scenes: " + scene + " -> Stage" + std::to_string(next)), std::string::npos)
      << Read("stdout.txt");
}

INSTANTIATE_TEST_SUITE_P(Campaign, StageReplayTest, ::testing::Range(1, kStages + 1),
                         [](const auto& info) { return "Stage" + std::to_string(info.param); });

}  // namespace
