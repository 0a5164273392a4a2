/*
 * Checks how argument lists become settings, how bad ones are refused, and how many frames a run
 * may last. Lists go to ParseCommandLine without a program name, and the tests read the
 * CommandLine it returns. A refusal arrives as a UsageError whose text is matched by substring, so
 * a table row may hold just part of a message. The frame limit is a second step: FrameBudget takes
 * the parsed result together with a frame length that the caller supplies.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using app::CommandLine;
using app::ParseCommandLine;
using app::UsageError;

TEST(CommandLine, ReadsEveryOption) {
  // --assets and --set may repeat, and their values are kept in the order given.
  CommandLine cl = ParseCommandLine({"--scene", "Stage3", "--headless", "--frames", "120", "--seconds", "2.5", "--dt",
                                     "0.02", "--input", "walk.input", "--data-dir", "/tmp/d", "--assets", "a1",
                                     "--assets", "a2", "--set", "ad_fill=false", "--set", "k=a=b", "--log", "run.log",
                                     "--screenshot", "s.png", "--dump-scene", "d.json"});
  EXPECT_EQ(cl.scene, "Stage3");
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 120);
  EXPECT_DOUBLE_EQ(*cl.seconds, 2.5);
  EXPECT_DOUBLE_EQ(*cl.dt, 0.02);
  EXPECT_EQ(cl.inputFile, "walk.input");
  EXPECT_EQ(cl.dataDir, "/tmp/d");
  EXPECT_EQ(cl.assetRoots, (std::vector<std::string>{"a1", "a2"}));
  // Must be an ASSERT: with fewer entries the lines below would index past the end.
  ASSERT_EQ(cl.settings.size(), 2u);
  // The split is at the first '=', so "k=a=b" gives key "k" and value "a=b".
  EXPECT_EQ(cl.settings[1].first, "k");
  EXPECT_EQ(cl.settings[1].second, "a=b");
  EXPECT_EQ(cl.logFile, "run.log");
  EXPECT_EQ(cl.screenshotFile, "s.png");
  EXPECT_EQ(cl.dumpSceneFile, "d.json");
  EXPECT_FALSE(cl.dumpStore);
}

TEST(CommandLine, DefaultsWhenEmpty) {
  CommandLine cl = ParseCommandLine({});
  EXPECT_TRUE(cl.scene.empty());
  EXPECT_FALSE(cl.headless);
  // Unset differs from zero: no limit was asked for, while "--seconds 0" below gives a budget of 0
  // frames.
  EXPECT_FALSE(cl.frames);
  EXPECT_FALSE(cl.dt);
}

struct BadCase {
  std::vector<std::string> args;
  std::string message;
};

class CommandLineErrors : public testing::TestWithParam<BadCase> {};

TEST_P(CommandLineErrors, NameWhatIsWrong) {
  try {
    ParseCommandLine(GetParam().args);
    // FAIL returns from the test without throwing UsageError, so the handler below does not see
    // it. An exception of another type escapes and fails the test too.
    FAIL() << "expected a usage error";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

// The number rows probe different limits. 1e39 is too big for a float (about 3.4e38) and 1e309 too
// big for a double (about 1.8e308), and both must read as out of range, not as malformed. "nan"
// compares false with everything, so a check that only asks "too small or too big" would let it
// through. "2s" starts with a valid number, so the whole text has to be consumed. "::1" and
// "[::1]:7777" get their own message instead of being split at a colon into host and port.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    testing::Values(BadCase{{"--bogus"}, "unknown option '--bogus'"}, BadCase{{"--frames"}, "--frames needs a value"},
                    BadCase{{"--frames", "ten"}, "--frames expects a number"},
                    BadCase{{"--frames", "-1"}, "--frames -1 is out of range"},
                    BadCase{{"--frames", "99999999999999999999"}, "--frames 99999999999999999999 is out of range"},
                    BadCase{{"--dt", "0"}, "--dt 0 is out of range (0.0001 to 1 second)"},
                    BadCase{{"--dt", "1e-45"}, "--dt 1e-45 is out of range"},
                    BadCase{{"--dt", "1e39"}, "--dt 1e39 is out of range"},
                    BadCase{{"--dt", "1.5"}, "--dt 1.5 is out of range"}, BadCase{{"--dt", "nan"}, "--dt nan is out of range"},
                    BadCase{{"--seconds", "-2"}, "--seconds -2 is out of range"},
                    BadCase{{"--seconds", "1e309"}, "--seconds 1e309 is out of range"},
                    BadCase{{"--seconds", "inf"}, "--seconds inf is out of range"},
                    BadCase{{"--seconds", "2s"}, "--seconds expects a number"},
                    BadCase{{"--input", ""}, "--input needs a file name"},
                    BadCase{{"--set", "novalue"}, "--set expects KEY=VALUE"},
                    BadCase{{"--set", "=x"}, "--set expects KEY=VALUE"}, BadCase{{"--scene", ""}, "--scene needs"},
                    BadCase{{"--host", "0"}, "--host 0 is out of range"},
                    BadCase{{"--host", "70000"}, "--host 70000 is out of range"},
                    BadCase{{"--host", "port"}, "--host expects a number"}, BadCase{{"--join"}, "--join needs a value"},
                    BadCase{{"--join", ":7777"}, "--join expects HOST or HOST:PORT"},
                    BadCase{{"--join", "h:0"}, "--join expects HOST or HOST:PORT"},
                    BadCase{{"--join", "h:99999"}, "--join expects HOST or HOST:PORT"},
                    BadCase{{"--join", "a b"}, "--join expects HOST or HOST:PORT"},
                    BadCase{{"--join", "::1"}, "--join IPv6 addresses are not supported, only IPv4 addresses and host names"},
                    BadCase{{"--join", "[::1]:7777"}, "--join IPv6 addresses are not supported"},
                    BadCase{{"--host", "--join", "h"}, "--host and --join exclude each other"}));

TEST(CommandLine, HostAndJoinTakeAnOptionalPort) {
  struct Case {
    std::vector<std::string> args;
    bool host;
    std::optional<uint16_t> hostPort;
    std::string joinHost;
    std::optional<uint16_t> joinPort;
    bool headless;
  };
  // A bare --host must not swallow the option after it: in the second row --headless still takes
  // effect. A following word that is no option is read as the port, which is why "--host port" is
  // an error in the table above. A port not given stays nullopt.
  for (const Case& c : {Case{{"--host"}, true, std::nullopt, "", std::nullopt, false},
                        Case{{"--host", "--headless"}, true, std::nullopt, "", std::nullopt, true},
                        Case{{"--host", "7001"}, true, 7001, "", std::nullopt, false},
                        Case{{"--join", "192.168.1.5"}, false, std::nullopt, "192.168.1.5", std::nullopt, false},
                        Case{{"--join", "localhost:7002", "--headless"}, false, std::nullopt, "localhost", 7002, true}}) {
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.host, c.host) << c.args[0];
    EXPECT_EQ(cl.hostPort, c.hostPort);
    EXPECT_EQ(cl.joinHost, c.joinHost);
    EXPECT_EQ(cl.joinPort, c.joinPort);
    EXPECT_EQ(cl.headless, c.headless);
  }
}

// The budget is the time divided by the frame length, rounded up: 1 / 0.3 = 3.33 gives 4 frames.
// Rounding error must not add one, so 300 / 0.02 is exactly 15000.
TEST(CommandLine, FrameBudgetIsCountedOnceWithoutDrift) {
  struct Case {
    std::vector<std::string> args;
    // nullopt stands for a run paced by the clock; then only --frames can give a budget.
    std::optional<double> frameSeconds;
    std::optional<long> frames;
  };
  // With both limits the smaller wins, whatever their order: 0.05 / 0.02 = 2.5 rounds up to 3,
  // which beats 7. The last row needs more than 32 bits.
  const Case cases[] = {
      {{"--seconds", "300", "--dt", "0.02"}, 0.02, 15000},
      {{"--seconds", "1", "--dt", "0.3"}, 0.3, 4},  // the last frame ends past the time
      {{"--seconds", "1"}, 1.0 / 60.0, 60},
      {{"--seconds", "0"}, 0.02, 0},
      {{"--seconds", "10", "--frames", "7"}, 0.02, 7},
      {{"--frames", "7", "--seconds", "0.05"}, 0.02, 3},
      {{"--frames", "7"}, std::nullopt, 7},
      {{"--seconds", "10"}, std::nullopt, std::nullopt},  // paced by the clock: game time decides
      {{"--seconds", "1000000", "--dt", "0.0001"}, 0.0001, 10'000'000'000L},
  };
  for (const Case& c : cases) {
    CommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(app::FrameBudget(cl, c.frameSeconds), c.frames) << testing::PrintToString(c.args);
  }
}

}  // namespace
