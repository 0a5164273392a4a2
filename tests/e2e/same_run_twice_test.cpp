// The same scripted run, twice, with the machine kept busy beside it: every simulated service
// keeps to the run's clock, so the log, the world, the saves and the services' files come out
// byte for byte the same. Only the wall-clock "time" of each analytics event is left out, and the
// store's purchase tokens, which are random.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <regex>

#include <nlohmann/json.hpp>

#include "tests/e2e/game_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// A few processes that spin beside the runs; each ends by itself after two minutes at most.
class BusyMachine {
 public:
  explicit BusyMachine(int processes) {
    const char* argv[] = {"timeout", "120", "sh", "-c", "while :; do :; done", nullptr};
    for (int i = 0; i < processes; ++i) {
      pid_t pid = 0;
      if (::posix_spawnp(&pid, "timeout", nullptr, nullptr, const_cast<char**>(argv), environ) == 0)
        pids.push_back(pid);
    }
  }
  ~BusyMachine() {
    for (pid_t pid : pids) ::kill(pid, SIGTERM);
    for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  }

 private:
  std::vector<pid_t> pids;
};

/// What a run leaves behind, as compared between two runs.
struct Outcome {
  std::string log, stdoutText, scene, store, analytics, intents;
};

struct ReplayCase {
  const char* name;
  const char* scene;
  int frames;
  int livesBefore;  // -1: none saved
  const char* script;
  const char* extra;
  const char* line;   // the log shows that the run got where it was meant to
  const char* saved;  // and this is in what it left: --dump-store, then the services' files
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

// Stage1: walking right with a jump at frame 147 reaches the goal, whose rating dialog is up
// by frame 500; without the jump the first spike kills the character by frame 200.
const ReplayCase kCases[] = {
    {"Pack25", "MainMenu", 300, -1, "5 click ShopButton\n10 click Btn25Lives\n", "", "PURCHASE SUCCESS",
     "Lives int 75\n"},
    {"Pack50", "MainMenu", 300, -1, "5 click ShopButton\n10 click Btn50Lives\n", "", "PURCHASE SUCCESS",
     "Lives int 100\n"},
    {"Pack100", "MainMenu", 300, -1, "5 click ShopButton\n10 click Btn100Lives\n", "", "PURCHASE SUCCESS",
     "Lives int 150\n"},
    {"StageRefill", "Stage1", 700, 1, "1 down Right\n210 up Right\n250 click WatchAdButton\n", "",
     "Reward earned: lives refilled to 50", "Lives int 50\n"},
    {"MenuRefill", "MainMenu", 300, 0, "5 click ContinueButton\n10 click WatchAdButton\n", "",
     "Reward earned: lives refilled to 50", "Lives int 50\n"},
    {"RateNow", "Stage1", 600, -1, "1 down Right\n147 tap Space\n550 click PhoneDialogPositive\n",
     "--set phone.installed_packages=com.farsitel.bazaar", "Level Complete!",
     "UserHasRated_Bazaar int 1\nlast_open_day text 2"},  // the store app's intent follows
    {"RateLater", "Stage1", 600, -1, "1 down Right\n147 tap Space\n550 click PhoneDialogNeutral\n", "",
     "Level Complete!", "Lives int 50\nlast_open_day text 2"},  // nothing in between: asked again later
    {"RateNever", "Stage1", 600, -1, "1 down Right\n147 tap Space\n550 click PhoneDialogNegative\n", "",
     "Level Complete!", "UserHasRated_Bazaar int 1\n"},
    {"DailyOpen", "MainMenu", 60, -1, "", "", "DAU counted", "last_open_day text 2"},
    {"SecondAdNetwork", "MainMenu", 100, -1, "", "", "✅ Rewarded Loaded Successfully", ""},
};

class SameRunTwiceTest : public e2e::GameRunTest, public ::testing::WithParamInterface<ReplayCase> {
 protected:
  Outcome RunOnce(const ReplayCase& c) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    fs::remove(dir / "game.log");
    if (c.livesBefore >= 0) SeedLives(c.livesBefore);
    std::string extra = std::string(c.extra) + " --dump-scene " + (dir / "world.json").string();
    EXPECT_EQ(Run(c.scene, c.frames, c.script, extra), 0) << Read("stdout.txt");
    Outcome o{Log(), Read("stdout.txt"), Read("world.json"), StoreWithoutTokens(), EventsWithoutTimes(),
              ReadData("launched_intents.jsonl")};
    EXPECT_NE(o.log.find(c.line), std::string::npos) << o.log;
    std::string left = o.store + o.analytics + o.intents;
    EXPECT_NE(left.find(c.saved), std::string::npos) << left;
    return o;
  }
  std::string ReadData(const std::string& name) {
    std::stringstream s;
    s << std::ifstream(dataDir / name).rdbuf();
    return s.str();
  }
  std::string StoreWithoutTokens() {
    return std::regex_replace(Store(), std::regex("\"[0-9a-f]{8,32}\""), "\"TOKEN\"");
  }
  std::string EventsWithoutTimes() {
    std::string out;
    std::istringstream in(ReadData("analytics.jsonl"));
    for (std::string line; std::getline(in, line);) {
      nlohmann::json event = nlohmann::json::parse(line);
      event.erase("time");
      out += event.dump() + '\n';
    }
    return out;
  }
};

TEST_P(SameRunTwiceTest, GivesTheSameLogWorldSavesAndServiceFilesUnderLoad) {
  BusyMachine busy(4);
  Outcome first = RunOnce(GetParam());
  Outcome second = RunOnce(GetParam());
  EXPECT_EQ(first.log, second.log);
  EXPECT_EQ(first.stdoutText, second.stdoutText);
  EXPECT_EQ(first.scene, second.scene);
  EXPECT_EQ(first.store, second.store);
  EXPECT_EQ(first.analytics, second.analytics);
  EXPECT_EQ(first.intents, second.intents);
}

using SecondAdNetworkRunTest = e2e::GameRunTest;

TEST_F(SecondAdNetworkRunTest, AnswersAtTheFramesItsDelaysSetOnTheRunsClock) {
  // Initialised 0.5 s into the run (frame 25 of 0.02 s), its first advertisement loaded 1 s
  // later (frame 75), however busy the machine.
  BusyMachine busy(4);
  struct Cut {
    int frames;
    bool initialised, loaded;
  };
  for (Cut cut : {Cut{24, false, false}, Cut{25, true, false}, Cut{74, true, false}, Cut{75, true, true}}) {
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    fs::remove(dir / "game.log");
    ASSERT_EQ(Run("MainMenu", cut.frames, "", "--set admob.init_delay=0.5 --set admob.load_delay=1"), 0);
    EXPECT_EQ(Log().find("AdMob Initialized") != std::string::npos, cut.initialised) << cut.frames << " frames";
    EXPECT_EQ(Log().find("✅ Rewarded Loaded Successfully") != std::string::npos, cut.loaded) << cut.frames << " frames";
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, SameRunTwiceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
