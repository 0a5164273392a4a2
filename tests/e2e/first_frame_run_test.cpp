// What happens in the very first frame of a scene: every component has started before a contact,
// a trigger or a click reaches it.

#include <nlohmann/json.hpp>

#include "tests/e2e/game_run.h"

namespace {

class FirstFrameRunTest : public e2e::GameRunTest {
 protected:
  int RunOwn(const std::string& scene, int frames, const std::string& script, const std::string& extra = "") {
    return Run(scene, frames, script, "--assets " + std::string(TRAPSTAGE_E2E_ASSETS) + " " + extra);
  }
};

TEST_F(FirstFrameRunTest, ASpikeAtTheSpawnPointTakesOneSavedLife) {
  SeedLives(40);
  // One frame: the contact of the first physics step, then the reload waits for the next frame.
  ASSERT_EQ(RunOwn("SpawnOnSpike", 1, ""), 0) << Read("stdout.txt");
  EXPECT_NE(Store().find("Lives int 39"), std::string::npos) << Store();
  EXPECT_NE(Log().find("جان باقی ماند: 39"), std::string::npos) << Log();
}

TEST_F(FirstFrameRunTest, AGoalOverTheSpawnPointCompletesTheStage) {
  // The test's own Stage5 has its goal over the spawn point; the next stage follows 4 s later.
  ASSERT_EQ(RunOwn("Stage5", 210, ""), 0) << Read("stdout.txt");
  std::string log = Log();
  EXPECT_EQ(log.find("A reference is not set"), std::string::npos) << log;
  EXPECT_NE(log.find("مرحله 6 ذخیره شد."), std::string::npos) << log;
  EXPECT_NE(Store().find("SavedStage int 6"), std::string::npos) << Store();
  EXPECT_NE(Read("stdout.txt").find("scenes: Stage5 -> Stage6"), std::string::npos) << Read("stdout.txt");
}

TEST_F(FirstFrameRunTest, AClickOnTheMenusFirstFrameReachesItsButton) {
  SeedInt("SavedStage", 3);
  ASSERT_EQ(RunOwn("MainMenu", 3, "1 click ContinueButton\n"), 0) << Read("stdout.txt");
  EXPECT_NE(Log().find("Continue Game Clicked"), std::string::npos) << Log();
  EXPECT_NE(Read("stdout.txt").find("scenes: MainMenu -> Stage3"), std::string::npos) << Read("stdout.txt");
}

TEST_F(FirstFrameRunTest, TheCharacterSpawnedAtALedgesEdgeStaysUpright) {
  // Its centre is past the edge: a body that may turn tips over in the first step.
  ASSERT_EQ(RunOwn("SpawnAtLedge", 20, "", "--dump-scene " + (dir / "world.json").string()), 0)
      << Read("stdout.txt");
  nlohmann::json world = nlohmann::json::parse(Read("world.json"));
  const nlohmann::json* player = nullptr;
  for (const nlohmann::json& o : world["objects"])
    if (o["name"] == "Player") player = &o;
  ASSERT_NE(player, nullptr);
  EXPECT_EQ((*player)["rotation"][2].get<float>(), 0.0f) << player->dump();
}

}  // namespace
