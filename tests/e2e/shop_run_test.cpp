// Runs the real executable headless in the main menu, kills it with SIGKILL right after a claim
// or a purchase, and reads back what reached the disk (--dump-store and the store app's ledger).
// The next start of the game runs its frames to the end.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "sdk/bazaar/signature.h"
#include "tests/e2e/game_run.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

class ShopRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("trapstage-shop-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }

  /// The command line of a headless run in the menu with `script` as its input.
  std::string Command(const std::string& script, long frames, const std::string& extra) {
    std::ofstream(dir / "input.txt") << script;
    fs::remove(dir / "game.log");
    return std::string(TRAPSTAGE_BINARY) + " --headless --scene MainMenu --frames " + std::to_string(frames) +
           " --dt 0.02 --input " + (dir / "input.txt").string() + " --data-dir " + (dir / "data").string() +
           " --log " + (dir / "game.log").string() + " --set bazaar.delay=0 --set bazaar.sheet_seconds=0.1 " +
           extra + " > " + (dir / "stdout.txt").string() + " 2>&1";
  }
  /// Starts a run to be killed: its frames last far longer than any test waits for its log.
  pid_t Start(const std::string& script, const std::string& extra = "") {
    std::string cmd = "exec " + Command(script, 10'000'000, extra);
    const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    return pid;
  }
  /// Runs `frames` frames to the end, as a start of the game that nobody stops.
  void RunToEnd(const std::string& script, long frames) {
    ASSERT_EQ(std::system(Command(script, frames, "").c_str()), 0) << Read("stdout.txt");
  }

  /// Waits (bounded) until the game's log holds `line` (`times` times), then kills the game
  /// with SIGKILL.
  void KillAfter(pid_t pid, const std::string& line, int times = 1) {
    KillWhen(pid, [&] { return Occurrences(Log(), line) >= times; }, "no \"" + line + "\" in the log");
  }
  /// Waits (bounded) until `ready` holds, then kills the game with SIGKILL.
  void KillWhen(pid_t pid, const std::function<bool()>& ready, const std::string& what) {
    bool seen = false;
    for (int i = 0; i < 3000 && !seen; ++i) {
      seen = ready();
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(seen) << what << ":\n" << Log() << Read("stdout.txt");
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  }

  /// The saved state as --dump-store prints it.
  std::string Store() { return e2e::StoreIn(dir / "data"); }
  /// Product ids the store app still lists as owned.
  std::vector<std::string> Owned() {
    std::vector<std::string> ids;
    std::ifstream in(dir / "data" / "bazaar_store.json");
    if (!in) return ids;
    nlohmann::json ledger = nlohmann::json::parse(in);
    for (const auto& p : ledger.at("purchases"))
      ids.push_back(nlohmann::json::parse(p.at("originalJson").get<std::string>()).at("productId"));
    return ids;
  }
  std::string Read(const std::string& name) {
    std::stringstream s;
    s << std::ifstream(dir / name).rdbuf();
    return s.str();
  }
  std::string Log() { return Read("game.log"); }

  static int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  /// Writes the store app's ledger as owning one pack of `productId` per token, signed with the
  /// store's key from the game's settings: paid at the store, unknown to the game.
  void PlantOwned(const std::vector<std::string>& tokens, const std::string& productId) {
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(std::string(TRAPSTAGE_ASSETS_DIR) + "/settings.json"));
    nlohmann::json ledger = {{"orders", tokens.size()}, {"purchases", nlohmann::json::array()}};
    for (const std::string& token : tokens) {
      std::string data = nlohmann::json{{"orderId", "BZR." + token}, {"purchaseToken", token}, {"developerPayload", ""},
                                        {"packageName", settings.at("package_id")}, {"productId", productId},
                                        {"purchaseState", 0}, {"purchaseTime", 1700000000000}}
                             .dump();
      ledger["purchases"].push_back(
          {{"originalJson", data}, {"signature", sdk::bazaar::Sign(settings.at("bazaar.store_private_key"), data)}});
    }
    std::ofstream(dir / "data" / "bazaar_store.json") << ledger.dump();
  }

  fs::path dir;
};

TEST_F(ShopRunTest, ADailyClaimIsOnDiskWhenTheGameIsKilledRightAfterIt) {
  // The pause one frame after the click marks, in the log, that the click's frame has ended.
  KillAfter(Start("5 click Btn_FreeLives\n6 pause\n"), "PAUSE: True");
  std::string store = Store();
  EXPECT_NE(store.find("Lives int 100\n"), std::string::npos) << store;
  EXPECT_NE(store.find("LastClaimTime text -"), std::string::npos) << store;
}

TEST_F(ShopRunTest, ABoughtPackIsOnDiskWhenTheGameIsKilledRightAfterIt) {
  KillAfter(Start("5 click ShopButton\n6 click Btn50Lives\n"), "PURCHASE SUCCESS");
  std::string store = Store();
  EXPECT_NE(store.find("Lives int 100\n"), std::string::npos) << store;
  EXPECT_TRUE(Owned().empty()) << "consumed at the store";
}

TEST_F(ShopRunTest, APurchaseKilledBeforeItsConsumeIsConsumedAtTheNextStartWithItsLivesAddedOnce) {
  // The consume waits longer than the run lasts: the kill comes between the store's answer and it.
  KillAfter(Start("5 click ShopButton\n6 click Btn100Lives\n", "--set bazaar.consume_delay=1e9"),
            "[bazaar] paid for p3_100_lives");
  EXPECT_EQ(Owned(), std::vector<std::string>{"p3_100_lives"});
  EXPECT_EQ(Store().find("Lives int"), std::string::npos) << "no lives before the consume";

  RunToEnd("", 100);
  EXPECT_NE(Log().find("LEFTOVER PURCHASE GRANTED: p3_100_lives"), std::string::npos) << Log();
  EXPECT_TRUE(Owned().empty());
  std::string store = Store();
  EXPECT_NE(store.find("Lives int 150\n"), std::string::npos) << store;
  EXPECT_EQ(Log().find("PURCHASE SUCCESS"), std::string::npos);
}

TEST_F(ShopRunTest, APurchaseKilledAfterTheStoreConsumedItGetsItsLivesOnceAtTheNextStart) {
  // The store holds its answer back longer than the run lasts, so the kill comes after the
  // consume and before the lives.
  KillAfter(Start("5 click ShopButton\n6 click Btn100Lives\n", "--set bazaar.consume_answer_delay=1e9"),
            "[bazaar] consumed p3_100_lives");
  EXPECT_TRUE(Owned().empty()) << "consumed at the store";
  std::string store = Store();
  EXPECT_EQ(store.find("Lives int"), std::string::npos) << store;
  EXPECT_NE(store.find("PendingPurchases text {"), std::string::npos) << store;

  RunToEnd("", 100);
  EXPECT_NE(Log().find("LEFTOVER PURCHASE GRANTED: p3_100_lives"), std::string::npos) << Log();
  store = Store();
  EXPECT_NE(store.find("Lives int 150\n"), std::string::npos) << store;
  EXPECT_EQ(store.find("PendingPurchases"), std::string::npos) << store;

  // A third start adds nothing: the pack bought in it is the only change.
  RunToEnd("5 click ShopButton\n6 click Btn25Lives\n", 100);
  EXPECT_NE(Log().find("PURCHASE SUCCESS"), std::string::npos) << Log();
  store = Store();
  EXPECT_NE(store.find("Lives int 175\n"), std::string::npos) << store;
  EXPECT_EQ(Log().find("LEFTOVER PURCHASE GRANTED"), std::string::npos);
}

TEST_F(ShopRunTest, AStoreKeyThatIsNoKeyIsReportedOnceByName) {
  KillAfter(Start("5 click ShopButton\n6 click Btn25Lives\n", "--set bazaar.store_key=1e308"), "Purchase failed");
  EXPECT_EQ(Occurrences(Log(), "Setting \"bazaar.store_key\" is not an RSA public key"), 1) << Log();
}

// The store start records each purchase the store owns as pending before consuming it: killed
// anywhere in the start, the next start still adds every pack's lives, once.
struct StartKill {
  const char* name;
  const char* line;
  int times;
};

void PrintTo(const StartKill& c, std::ostream* os) { *os << c.name; }

class StoreStartKillTest : public ShopRunTest, public ::testing::WithParamInterface<StartKill> {};

TEST_P(StoreStartKillTest, LosesNoLivesAndAddsNoneTwice) {
  PlantOwned({"t1", "t2", "t3"}, "p3_100_lives");
  // Each consume's answer takes 600 s of the run's clock, so the kill after the store consumed a
  // purchase lands before the game hears of it.
  KillAfter(Start("", "--set bazaar.consume_answer_delay=600"), GetParam().line, GetParam().times);
  // Settled: the store owns nothing and the game holds nothing pending.
  KillWhen(Start(""), [&] { return Owned().empty() && Store().find("PendingPurchases") == std::string::npos; },
           "the second start did not settle");
  std::string store = Store();
  EXPECT_NE(store.find("Lives int 350\n"), std::string::npos) << store;
}

INSTANTIATE_TEST_SUITE_P(Kills, StoreStartKillTest,
                         ::testing::Values(StartKill{"Connected", "after init: True", 1},
                                           StartKill{"FirstConsumed", "[bazaar] consumed p3_100_lives", 1},
                                           StartKill{"SecondConsumed", "[bazaar] consumed p3_100_lives", 2},
                                           StartKill{"ThirdConsumed", "[bazaar] consumed p3_100_lives", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A ledger that is no regular file of a sane size: the store start reports it and the game
// still ends at its frame budget, the ledger left as it is.
TEST_F(ShopRunTest, AFifoOrHugeLedgerNeitherHangsNorFillsMemory) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> plant;
    const char* says;
  };
  const Case cases[] = {
      {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "not a regular file"},
      {"huge", [](const fs::path& p) { std::ofstream(p).close(); fs::resize_file(p, 400'000'000); },
       "larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    fs::path ledger = dir / "data" / "bazaar_store.json";
    fs::remove(ledger);
    c.plant(ledger);
    std::ofstream(dir / "input.txt") << "";
    fs::remove(dir / "game.log");
    std::string cmd = std::string(TRAPSTAGE_BINARY) + " --headless --scene MainMenu --frames 1000 --dt 0.02 --data-dir " +
                      (dir / "data").string() + " --log " + (dir / "game.log").string() +
                      " --set bazaar.delay=0 > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << c.name;
    EXPECT_NE(Log().find(ledger.string() + ": " + c.says + "; the store cannot use its ledger"), std::string::npos)
        << c.name << "\n" << Log();
  }
}

}  // namespace
