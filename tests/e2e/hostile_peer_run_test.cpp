// Real game processes on 127.0.0.1 against a hostile peer on the transport: a host that a
// hostile client attacks before a real player joins, or a real joiner that a fake host attacks.
// Each case checks that the host keeps running, a real player still joins and plays, memory
// stays bounded, the log says what happened a few times at most, and the saves on disk change
// only by real deaths.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/net/network_writer.h"
#include "engine/net/remote_calls.h"
#include "tests/e2e/game_run.h"
#include "tests/support/hostile_peer.h"

namespace {

namespace fs = std::filesystem;
using test_support::Bytes;
using test_support::HostilePeer;
using test_support::OnlinePlayer;

/// A child process running `command` through the shell, which it replaces.
struct Child {
  pid_t pid = -1;
  int status = -1;
  long maxRssKb = 0;

  void Start(const std::string& command) {
    pid = ::fork();
    if (pid == 0) {
      ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  /// Reaps it when it has ended; true then.
  bool Ended() {
    if (pid < 0) return true;
    rusage usage{};
    int s = 0;
    if (::wait4(pid, &s, WNOHANG, &usage) != pid) return false;
    status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    maxRssKb = usage.ru_maxrss;
    pid = -1;
    return true;
  }
  /// Peak memory so far, while it runs.
  long PeakKb() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
  }
  void Kill() {
    if (pid < 0) return;
    ::kill(pid, SIGKILL);
    while (!Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Child() { Kill(); }
};

/// Pumps the hostile peers until `done`, for at most `seconds` of the wall clock.
bool Until(std::vector<HostilePeer*> peers, const std::function<bool()>& done, double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    for (HostilePeer* p : peers) p->Poll();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

/// Far above what a game takes (about 100 MB), far below what the attacks took (gigabytes).
constexpr long kMemoryBoundKb = 400 * 1024;

class HostilePeerRunTest : public e2e::GameRunTest {
 protected:
  std::string Game(const std::string& name, int frames, const std::string& script, const std::string& role) {
    fs::create_directories(dir / name);
    std::ofstream(dir / name / "input.txt") << script;
    return std::string(TRAPSTAGE_BINARY) + " --headless --frames " + std::to_string(frames) + " --dt 0.02 --input " +
           (dir / name / "input.txt").string() + " --data-dir " + (dir / name).string() + " --log " +
           (dir / name / "game.log").string() +
           " --set net.bind_address=127.0.0.1 --set net.ready_timeout=1 --set admob.init_delay=0 "
           "--set admob.load_delay=0 " +
           role + " > " + (dir / name / "stdout.txt").string() + " 2>&1";
  }
  /// A joining player that walks right from its start point into the first spike once: the
  /// second player starts 1.5 from it and walks 0.7 s, a third starts where the host did, 2.5
  /// from it, and walks 1.4 s; neither reaches the spike again from its start point.
  std::string RealJoiner(const std::string& name, int port, bool thirdPlayer = false) {
    std::string walk = thirdPlayer ? "60 down D\n130 up D\n" : "60 down D\n95 up D\n";
    return Game(name, 220, walk, "--join 127.0.0.1:" + std::to_string(port));
  }
  void SeedLives(const std::string& name, int lives) {
    fs::create_directories(dir / name);
    engine::PersistentStore store;
    ASSERT_TRUE(store.Open(dir / name / "saves.db"));
    store.SetInt("Lives", lives);
    ASSERT_TRUE(store.Save());
  }

  int Count(const std::string& name, const std::string& fragment) {
    std::string log = Read(name + "/game.log");
    int n = 0;
    for (size_t at = log.find(fragment); at != std::string::npos; at = log.find(fragment, at + 1)) ++n;
    return n;
  }
  std::string StoreOf(const std::string& name) { return e2e::StoreIn(dir / name); }
};

/// What a hostile client does to a host, and the host's line about it (at least once, at most
/// `most` times; nothing to say when empty).
struct HostCase {
  const char* name;
  std::function<void(HostilePeer&, uint32_t own, uint32_t hostPlayer)> act;
  const char* logged;
  int most;
  /// Deaths the hostile peer may cause: a report is a death, whoever sends it.
  int deaths = 0;
};

class HostUnderAttack : public HostilePeerRunTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(HostUnderAttack, KeepsServingAndARealPlayerPlaysAfterwards) {
  const HostCase& c = GetParam();
  int port = e2e::FreeUdpPort();
  Child host;
  host.Start(Game("host", 1500, "", "--host " + std::to_string(port)));
  ASSERT_TRUE(Until({}, [&] { return Count("host", "=== LOCAL PLAYER ===") > 0; })) << Read("host/game.log");

  HostilePeer hostile;
  ASSERT_TRUE(hostile.Join(static_cast<uint16_t>(port)));
  ASSERT_TRUE(Until({&hostile}, [&] { return hostile.sawScene; }));
  hostile.Send(test_support::Ready());
  ASSERT_TRUE(Until({&hostile}, [&] { return hostile.ownId.has_value(); }));
  c.act(hostile, *hostile.ownId, 1);
  if (*c.logged) {
    ASSERT_TRUE(Until({&hostile}, [&] { return Count("host", c.logged) > 0; })) << Read("host/game.log");
  }
  // A peer the host refused hears nothing more; any other one makes sure all of it arrived.
  Until({&hostile}, [&] { return hostile.disconnected || hostile.Delivered(); });
  hostile.Close();

  // The hostile peer's player was the second: the real one is the third.
  Child joiner;
  joiner.Start(RealJoiner("joiner", port, true));
  ASSERT_TRUE(Until({}, [&] { return joiner.Ended(); }, 30));
  EXPECT_EQ(joiner.status, 0) << Read("joiner/stdout.txt");
  EXPECT_FALSE(host.Ended()) << "the host keeps running";
  long hostPeak = host.PeakKb();
  host.Kill();

  EXPECT_EQ(Count("joiner", "=== LOCAL PLAYER ==="), 1) << Read("joiner/game.log");
  EXPECT_EQ(Count("joiner", "Disconnected"), 0) << Read("joiner/game.log");
  EXPECT_NE(StoreOf("joiner").find("Lives int 49"), std::string::npos) << StoreOf("joiner");
  std::string hostLives = "Lives int " + std::to_string(49 - c.deaths);
  EXPECT_NE(StoreOf("host").find(hostLives), std::string::npos) << StoreOf("host") << Read("host/game.log");
  if (*c.logged) {
    EXPECT_LE(Count("host", c.logged), c.most) << Read("host/game.log");
  }
  RecordProperty("host_peak_kb", std::to_string(hostPeak));
  EXPECT_LT(hostPeak, kMemoryBoundKb);
  EXPECT_LT(fs::file_size(dir / "host" / "game.log"), 64u * 1024) << "a few lines a second at most";
}

Bytes Move(uint32_t own, const Bytes& payload) {
  return test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdMove, payload);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostUnderAttack,
    ::testing::Values(
        HostCase{"HugeFiniteMove",
                 [](HostilePeer& p, uint32_t own, uint32_t) {
                   for (int i = 0; i < 50; ++i) p.Send(Move(own, engine::CallPayload(3e38f, true)));
                 },
                 "", 0},
        HostCase{"CommandFloodForTheHostsPlayer",
                 [](HostilePeer& p, uint32_t, uint32_t hostPlayer) {
                   p.Flood(Move(hostPlayer, engine::CallPayload(1.0f, false)), 20000);
                 },
                 "which does not own object", 3 * 3},
        HostCase{"ResizeItsOwnCharacter",
                 [](HostilePeer& p, uint32_t own, uint32_t) {
                   uint16_t sync = engine::MessageIdFromSignature(
                       "System.Void NetworkTransform::CmdSyncOwnerState(engine.Vector3,System.Boolean)");
                   p.Send(test_support::Command(own, OnlinePlayer::kTransform, sync,
                                                engine::CallPayload(engine::Vector3{1000, 1000, 1000}, false)));
                 },
                 "", 0},
        HostCase{"MessageOf5000Bytes", [](HostilePeer& p, uint32_t own, uint32_t) { p.Send(Move(own, Bytes(5000, 0))); },
                 "sent a bad message (message of 5", 1},
        HostCase{"MessageOf1300Bytes", [](HostilePeer& p, uint32_t own, uint32_t) { p.Send(Move(own, Bytes(1290, 0))); },
                 "sent a bad message (message of 1", 1},
        HostCase{"DeathReportFlood",
                 [](HostilePeer& p, uint32_t own, uint32_t) {
                   // Within one window of the transport, so the flood lands well inside the guard.
                   p.Flood(test_support::Command(own, OnlinePlayer::kController, OnlinePlayer::kCmdReportDeath), 2000);
                   // It has landed once the host answers with the respawn.
                   ASSERT_TRUE(Until({&p}, [&] { return p.remoteCalls > 0; }));
                 },
                 "", 0, 1},
        HostCase{"Truncated",
                 [](HostilePeer& p, uint32_t own, uint32_t) {
                   Bytes m = Move(own, engine::CallPayload(1.0f, false));
                   m.pop_back();
                   p.Send(m);
                 },
                 "sent a bad message (payload beyond the message)", 1},
        HostCase{"PaddedVarint",
                 [](HostilePeer& p, uint32_t, uint32_t) {
                   p.Send({static_cast<uint8_t>(engine::MessageKind::Command), 0x82, 0x80, 0x00});
                 },
                 "sent a bad message (padded varint)", 1},
        HostCase{"NonFiniteMove",
                 [](HostilePeer& p, uint32_t own, uint32_t) { p.Send(Move(own, test_support::FloatBits(0x7f800000))); },
                 "sent a bad message (non-finite float)", 1},
        HostCase{"UnknownCallId",
                 [](HostilePeer& p, uint32_t own, uint32_t) {
                   p.Send(test_support::Command(own, OnlinePlayer::kController, 0xfffe));
                 },
                 "sent a bad message (unknown command id", 1},
        HostCase{"CallOnTheWrongComponent",
                 [](HostilePeer& p, uint32_t own, uint32_t) {
                   p.Send(test_support::Command(own, OnlinePlayer::kTransform, OnlinePlayer::kCmdReportDeath));
                 },
                 "sent a bad message (call", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostilePeerRunTest, IdlePeersAreDroppedAndAJoinerMeanwhileHearsTheHostIsFull) {
  int port = e2e::FreeUdpPort();
  Child host;
  host.Start(Game("host", 1500, "", "--host " + std::to_string(port)));
  ASSERT_TRUE(Until({}, [&] { return Count("host", "=== LOCAL PLAYER ===") > 0; })) << Read("host/game.log");
  // Every slot the manager offers (8), held by peers that never say they are ready.
  std::vector<std::unique_ptr<HostilePeer>> idle;
  std::vector<HostilePeer*> all;
  for (int i = 0; i < 8; ++i) {
    idle.push_back(std::make_unique<HostilePeer>());
    ASSERT_TRUE(idle.back()->Join(static_cast<uint16_t>(port)));
    all.push_back(idle.back().get());
  }
  ASSERT_TRUE(Until(all, [&] {
    for (HostilePeer* p : all)
      if (!p->sawScene) return false;
    return true;
  }));
  Child early;
  early.Start(RealJoiner("early", port));
  ASSERT_TRUE(Until(all, [&] { return early.Ended(); }, 30));
  EXPECT_EQ(Count("early", "Disconnected: the host is full"), 1) << Read("early/game.log");
  EXPECT_NE(Read("early/stdout.txt").find("MainMenu"), std::string::npos) << Read("early/stdout.txt");
  EXPECT_EQ(Count("host", "was not ready within 1 s"), 8) << Read("host/game.log");

  Child joiner;
  joiner.Start(RealJoiner("joiner", port));
  ASSERT_TRUE(Until(all, [&] { return joiner.Ended(); }, 30));
  host.Kill();
  EXPECT_NE(StoreOf("joiner").find("Lives int 49"), std::string::npos) << StoreOf("joiner") << Read("joiner/game.log");
  EXPECT_NE(StoreOf("host").find("Lives int 49"), std::string::npos) << StoreOf("host");
}

/// What a fake host sends a real joiner once it is ready, and the joiner's one line.
struct FakeHostCase {
  const char* name;
  std::function<void(HostilePeer&)> act;
  const char* leaves;
  int livesLost;
};

class JoinerOfAFakeHost : public HostilePeerRunTest, public ::testing::WithParamInterface<FakeHostCase> {};

TEST_P(JoinerOfAFakeHost, LeavesWithOneLineAndPlaysWithARealHostAfterwards) {
  const FakeHostCase& c = GetParam();
  SeedLives("joiner", 50);
  HostilePeer fake;
  ASSERT_TRUE(fake.Host());
  Child joiner;
  joiner.Start(Game("joiner", 250, "", "--join 127.0.0.1:" + std::to_string(fake.Port())));
  ASSERT_TRUE(Until({&fake}, [&] { return fake.connected; }));
  fake.Send(test_support::Scene("Online"));
  ASSERT_TRUE(Until({&fake}, [&] { return fake.sawReady; }));
  c.act(fake);
  ASSERT_TRUE(Until({&fake}, [&] { return joiner.Ended(); }, 30));
  EXPECT_EQ(joiner.status, 0);
  RecordProperty("joiner_peak_kb", std::to_string(joiner.maxRssKb));
  EXPECT_LT(joiner.maxRssKb, kMemoryBoundKb);
  EXPECT_LE(Count("joiner", "=== LOCAL PLAYER ==="), 1);
  if (*c.leaves) {
    EXPECT_EQ(Count("joiner", std::string("Disconnected: ") + c.leaves), 1) << Read("joiner/game.log");
    std::string out = Read("joiner/stdout.txt");
    EXPECT_EQ(out.substr(out.rfind(' ') + 1), "MainMenu\n") << "back in the menu: " << out;
  }
  EXPECT_NE(StoreOf("joiner").find("Lives int " + std::to_string(50 - c.livesLost)), std::string::npos)
      << StoreOf("joiner");
  fake.Close();

  // The same player with a real host: joins and plays.
  int port = e2e::FreeUdpPort();
  Child host;
  host.Start(Game("host", 1500, "", "--host " + std::to_string(port)));
  ASSERT_TRUE(Until({}, [&] { return Count("host", "=== LOCAL PLAYER ===") > 0; })) << Read("host/game.log");
  Child again;
  again.Start(RealJoiner("joiner", port));
  ASSERT_TRUE(Until({}, [&] { return again.Ended(); }, 30));
  host.Kill();
  EXPECT_NE(StoreOf("joiner").find("Lives int " + std::to_string(49 - c.livesLost)), std::string::npos)
      << StoreOf("joiner") << Read("joiner/game.log");
}

Bytes Spawn(uint32_t id, bool owned) { return test_support::SpawnPlayer(id, owned); }

INSTANTIATE_TEST_SUITE_P(
    Cases, JoinerOfAFakeHost,
    ::testing::Values(
        FakeHostCase{"SpawnFlood",
                     [](HostilePeer& p) {
                       for (uint32_t id = 1; id <= 20000; ++id) p.Send(Spawn(id, false));
                     },
                     "the server spawned more than 64 objects", 0},
        FakeHostCase{"EverySpawnItsOwn",
                     [](HostilePeer& p) {
                       for (uint32_t id = 1; id <= 200; ++id) p.Send(Spawn(id, true));
                     },
                     "the server gave this client a second player of its own", 0},
        FakeHostCase{"RespawnFlood",
                     [](HostilePeer& p) {
                       p.Send(Spawn(1, true));
                       // Within one window of the transport, so the flood lands well inside the guard.
                       p.Flood(test_support::Rpc(1, OnlinePlayer::kController, OnlinePlayer::kRpcExecuteRespawn),
                               2000);
                     },
                     "", 1},
        FakeHostCase{"MessageOf5000Bytes", [](HostilePeer& p) { p.Send(Bytes(5000, 2)); },
                     "the server sent a bad message (message of 5000 bytes)", 0},
        FakeHostCase{"NonFiniteSpawn",
                     [](HostilePeer& p) {
                       Bytes m = Spawn(1, true);
                       m[4] = m[5] = 0x00, m[6] = 0x80, m[7] = 0x7f;  // x = +infinity
                       p.Send(m);
                     },
                     "the server sent a bad message (non-finite float)", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
