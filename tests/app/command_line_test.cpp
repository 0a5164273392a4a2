#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

using app::CommandLine;
using app::ParseCommandLine;
using app::UsageError;

TEST(CommandLine, ReadsEveryOption) {
  CommandLine cl = ParseCommandLine({"--scene", "Stage3", "--headless", "--frames", "120", "--seconds", "2.5", "--dt",
                                     "0.02", "--input", "walk.input", "--data-dir", "/tmp/d", "--assets", "a1",
                                     "--assets", "a2", "--set", "ad_fill=false", "--set", "k=a=b", "--log", "run.log",
                                     "--screenshot", "s.png", "--dump-scene", "d.json"});
  EXPECT_EQ(cl.scene, "Stage3");
  EXPECT_TRUE(cl.headless);
  EXPECT_EQ(cl.frames, 120);
  EXPECT_DOUBLE_EQ(*cl.seconds, 2.5);
  EXPECT_FLOAT_EQ(*cl.dt, 0.02f);
  EXPECT_EQ(cl.inputFile, "walk.input");
  EXPECT_EQ(cl.dataDir, "/tmp/d");
  EXPECT_EQ(cl.assetRoots, (std::vector<std::string>{"a1", "a2"}));
  ASSERT_EQ(cl.settings.size(), 2u);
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
    FAIL() << "expected a usage error";
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    testing::Values(BadCase{{"--bogus"}, "unknown option '--bogus'"}, BadCase{{"--frames"}, "--frames needs a value"},
                    BadCase{{"--frames", "ten"}, "--frames expects a number"},
                    BadCase{{"--frames", "-1"}, "--frames must be 0 or more"},
                    BadCase{{"--dt", "0"}, "--dt must be more than 0"}, BadCase{{"--dt", "nan"}, "--dt"},
                    BadCase{{"--seconds", "-2"}, "--seconds must be 0 or more"},
                    BadCase{{"--set", "novalue"}, "--set expects KEY=VALUE"},
                    BadCase{{"--set", "=x"}, "--set expects KEY=VALUE"}, BadCase{{"--scene", ""}, "--scene needs"}));

}  // namespace
