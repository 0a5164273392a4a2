// Runs the real executable headless on the shipped stages with scripted input, and reads back
// the saved state (--dump-store) and the log it wrote.

#include <limits>

#include "tests/e2e/game_run.h"

namespace {

namespace fs = std::filesystem;
using StageRunTest = e2e::GameRunTest;

// Walking right from the start of Stage1 runs into its first spike within a few seconds; the
// stage then starts again from the beginning, far enough away that 5 s hold one death only.
constexpr const char* kWalkRight = "1 down Right\n";

TEST_F(StageRunTest, DeathWithLivesLeftSavesTheCounterAndReloadsTheStage) {
  ASSERT_EQ(Run("Stage1", 250, kWalkRight), 0) << Read("stdout.txt");
  EXPECT_NE(Store().find("Lives int 49"), std::string::npos) << Store();
  EXPECT_NE(Log().find("جان باقی ماند: 49"), std::string::npos);
  EXPECT_NE(Read("stdout.txt").find("scenes: Stage1"), std::string::npos) << Read("stdout.txt");
}

TEST_F(StageRunTest, ACounterSavedAtTheBottomStaysThereAfterADeath) {
  SeedLives(std::numeric_limits<int>::min());
  ASSERT_EQ(Run("Stage1", 250, kWalkRight), 0) << Read("stdout.txt");
  EXPECT_NE(Log().find("جانها تمام شد! باید تبلیغ ببینی."), std::string::npos) << Log();
  EXPECT_NE(Store().find("Lives int -2147483648"), std::string::npos) << Store();
}

TEST_F(StageRunTest, ACounterSavedAsTextIsReportedAndStartsAtFifty) {
  for (const char* text : {"5", "abc"}) {
    {
      engine::PersistentStore store;
      ASSERT_TRUE(store.Open(dataDir / "saves.db"));
      store.SetString("Lives", text);
      ASSERT_TRUE(store.Save());
    }
    ASSERT_EQ(Run("Stage1", 5, ""), 0) << Read("stdout.txt");
    EXPECT_NE(Log().find("key \"Lives\" holds text where a whole number belongs; ignored"), std::string::npos)
        << text << "\n" << Log();
    EXPECT_NE(Store().find("Lives int 50"), std::string::npos) << text << "\n" << Store();
  }
}

TEST_F(StageRunTest, GameOverThenAWatchedAdvertisementRefillsToFifty) {
  SeedLives(1);
  // The death comes within 4 s (200 frames); the click waits for the panel.
  ASSERT_EQ(Run("Stage1", 700, std::string(kWalkRight) + "210 up Right\n250 click WatchAdButton\n"), 0)
      << Read("stdout.txt");
  std::string log = Log();
  EXPECT_NE(log.find("جانها تمام شد! باید تبلیغ ببینی."), std::string::npos) << log;
  EXPECT_NE(log.find("CLICK AD BUTTON"), std::string::npos) << log;
  EXPECT_NE(log.find("Reward earned: lives refilled to 50"), std::string::npos) << log;
  EXPECT_NE(Store().find("Lives int 50"), std::string::npos) << Store();
}

TEST_F(StageRunTest, ExitFromTheGameOverPanelKeepsTheCounterAtZero) {
  SeedLives(1);
  ASSERT_EQ(Run("Stage1", 300, std::string(kWalkRight) + "210 up Right\n250 click ExitButton\n"), 0)
      << Read("stdout.txt");
  EXPECT_NE(Log().find("خروج به منو."), std::string::npos);
  EXPECT_NE(Store().find("Lives int 0"), std::string::npos) << Store();
}

TEST_F(StageRunTest, ReachingTheGoalSavesAndLoadsTheNextStage) {
  // Stage1's spike stands at x = 0.5; a jump from x = -0.2 clears it.
  ASSERT_EQ(Run("Stage1", 760, std::string(kWalkRight) + "147 tap Space\n"), 0) << Read("stdout.txt");
  std::string log = Log();
  EXPECT_EQ(log.find("جان باقی ماند"), std::string::npos) << "the jump cleared the spike";
  EXPECT_NE(log.find("تگ آبجکت: s1"), std::string::npos) << log;
  EXPECT_NE(log.find("مرحله 2 ذخیره شد."), std::string::npos) << log;
  EXPECT_NE(Store().find("SavedStage int 2"), std::string::npos) << Store();
  EXPECT_NE(Read("stdout.txt").find("scenes: Stage1 -> Stage2"), std::string::npos) << Read("stdout.txt");
}

TEST_F(StageRunTest, TheSameScriptedRunEndsInTheSameWorld) {
  // A walk, a jump over the spike and a turn back: the whole world after it, dumped twice from
  // fresh saves.
  const std::string script = std::string(kWalkRight) + "147 tap Space\n300 up Right\n320 down Left\n";
  std::string dumps[2];
  for (std::string& dump : dumps) {
    fs::remove_all(dir / "data");
    fs::create_directories(dir / "data");
    ASSERT_EQ(Run("Stage1", 400, script, "--dump-scene " + (dir / "world.json").string()), 0) << Read("stdout.txt");
    dump = Read("world.json");
  }
  ASSERT_FALSE(dumps[0].empty());
  EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
