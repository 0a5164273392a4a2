// Runs the real executable headless on the shipped stages with scripted input, and reads back
// the saved state (--dump-store) and the log it wrote.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/core/persistent_store.h"

namespace {

namespace fs = std::filesystem;

class StageRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("trapstage-e2e-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  /// Saved lives before the run, written the way the game writes them.
  void SeedLives(int lives) {
    engine::PersistentStore store;
    ASSERT_TRUE(store.Open(dir / "data" / "saves.db"));
    store.SetInt("Lives", lives);
    ASSERT_TRUE(store.Save());
  }

  /// Runs the game headless; returns its exit status. `script` becomes the --input file.
  int Run(const std::string& scene, int frames, const std::string& script, const std::string& extra = "") {
    std::ofstream(dir / "input.txt") << script;
    std::string cmd = std::string(TRAPSTAGE_BINARY) + " --headless --scene " + scene + " --frames " +
                      std::to_string(frames) + " --dt 0.02 --input " + (dir / "input.txt").string() +
                      " --data-dir " + (dir / "data").string() + " --log " + (dir / "game.log").string() +
                      " --set adivery.load_delay=0 --set adivery.ad_seconds=1 " + extra + " > " +
                      (dir / "stdout.txt").string() + " 2>&1";
    return std::system(cmd.c_str());
  }

  /// The saved state as --dump-store prints it ("KEY int N" / "KEY text S" lines).
  std::string Store() {
    std::string cmd = std::string(TRAPSTAGE_BINARY) + " --dump-store --data-dir " + (dir / "data").string();
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      std::array<char, 256> buf{};
      while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
      ::pclose(p);
    }
    return out;
  }

  std::string Read(const std::string& name) {
    std::stringstream s;
    s << std::ifstream(dir / name).rdbuf();
    return s.str();
  }
  std::string Log() { return Read("game.log"); }

  fs::path dir;
};

// Walking right from the start of Stage1 runs into its first spike within a few seconds; the
// stage then starts again from the beginning, far enough away that 5 s hold one death only.
constexpr const char* kWalkRight = "1 down Right\n";

TEST_F(StageRunTest, DeathWithLivesLeftSavesTheCounterAndReloadsTheStage) {
  ASSERT_EQ(Run("Stage1", 250, kWalkRight), 0) << Read("stdout.txt");
  EXPECT_NE(Store().find("Lives int 49"), std::string::npos) << Store();
  EXPECT_NE(Log().find("جان باقی ماند: 49"), std::string::npos);
  EXPECT_NE(Read("stdout.txt").find("scenes: Stage1"), std::string::npos) << Read("stdout.txt");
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
  // Stage1's only spike stands at x = 0.7; a jump from x = -0.1 clears it.
  ASSERT_EQ(Run("Stage1", 760, std::string(kWalkRight) + "147 tap Space\n"), 0) << Read("stdout.txt");
  std::string log = Log();
  EXPECT_EQ(log.find("جان باقی ماند"), std::string::npos) << "the jump cleared the spike";
  EXPECT_NE(log.find("تگ آبجکت: s1"), std::string::npos) << log;
  EXPECT_NE(log.find("مرحله 2 ذخیره شد."), std::string::npos) << log;
  EXPECT_NE(Store().find("SavedStage int 2"), std::string::npos) << Store();
  EXPECT_NE(Read("stdout.txt").find("scenes: Stage1 -> Stage2"), std::string::npos) << Read("stdout.txt");
}

TEST_F(StageRunTest, TheSameScriptedRunEndsInTheSameWorld) {
  // Two deaths, a jump and a walk: the whole world after it, dumped twice from fresh saves.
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
