// The executable's answers to bad command lines: exit status 2 and one line naming the fault.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct BadRun {
  std::string name;
  std::string args;
  std::string message;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadRun> {};

TEST_P(BadCommandLineTest, ExitsWithTwoAndOneLine) {
  fs::path dir = fs::temp_directory_path() / ("trapstage-cli-" + std::to_string(::getpid()) + "-" + GetParam().name);
  fs::create_directories(dir);
  std::ofstream(dir / "bad.input") << "5 jump D\n";
  std::string args = GetParam().args;
  for (size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir.string());
  std::string cmd = std::string(TRAPSTAGE_BINARY) + " --headless --data-dir " + (dir / "data").string() + " " + args +
                    " > " + (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(dir / "err.txt").rdbuf();
  fs::remove_all(dir);

  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string lastLine = err.str();
  if (!lastLine.empty() && lastLine.back() == '\n') lastLine.pop_back();
  lastLine = lastLine.substr(lastLine.rfind('\n') + 1);
  EXPECT_NE(lastLine.find(GetParam().message), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLineTest,
    ::testing::Values(BadRun{"UnknownOption", "--fly", "trapstage: unknown option '--fly'"},
                      BadRun{"BadNumber", "--frames ten", "trapstage: --frames expects a number"},
                      BadRun{"UnknownScene", "--scene Nowhere", "trapstage: unknown scene 'Nowhere'"},
                      BadRun{"SceneThatFailsToLoad", "--assets " TRAPSTAGE_E2E_ASSETS " --scene Broken",
                             "trapstage: the scene 'Broken' failed to load"},
                      BadRun{"BadScript", "--input DIR/bad.input", "bad.input:1: unknown verb 'jump'"},
                      BadRun{"MissingScript", "--input DIR/none.input", "none.input: cannot open"},
                      BadRun{"BadSetting", "--set =x", "trapstage: --set expects KEY=VALUE"},
                      BadRun{"ScriptIsADirectory", "--input DIR", "cannot open: is a directory"},
                      BadRun{"ScriptIsADevice", "--input /dev/zero", "/dev/zero: cannot open: not a regular file"},
                      BadRun{"ScriptWithoutName", "--input ''", "trapstage: --input needs a file name"},
                      BadRun{"TinyFrame", "--dt 1e-45 --seconds 1", "trapstage: --dt 1e-45 is out of range"},
                      BadRun{"EndlessSeconds", "--seconds 1e309", "trapstage: --seconds 1e309 is out of range"},
                      BadRun{"EndlessFrames", "--frames 99999999999999999999", "--frames 99999999999999999999 is out of range"}),
    [](const ::testing::TestParamInfo<BadRun>& info) { return info.param.name; });

}  // namespace
