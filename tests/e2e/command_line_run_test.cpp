// The executable's answers to bad command lines (exit status 2 and one line naming the fault),
// and to data folders and output files it cannot use.

#include <gtest/gtest.h>

#include "engine/core/data_dir_lock.h"
#include "tests/e2e/game_run.h"
#include "tests/support/scratch_disk.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// One row of the table below. The name ends up both in the test's name and in its temporary
// folder, args is pasted into a shell command as it stands, and message is a fragment looked for
// in the last line of stderr.
struct BadRun {
  std::string name;
  std::string args;
  std::string message;
};

class BadCommandLineTest : public ::testing::TestWithParam<BadRun> {};

TEST_P(BadCommandLineTest, ExitsWithTwoAndOneLine) {
  // The process id and the case name keep the folders of different test processes and cases apart.
  fs::path dir = fs::temp_directory_path() / ("trapstage-cli-" + std::to_string(::getpid()) + "-" + GetParam().name);
  fs::create_directories(dir);
  // The bad verb stands on the script's first line, which is why BadScript expects "bad.input:1:".
  std::ofstream(dir / "bad.input") << "5 jump D\n";
  std::string args = GetParam().args;
  // DIR stands for the folder, known only at run time: "--input DIR/bad.input" becomes "--input"
  // and the full path of the file just written.
  for (size_t at; (at = args.find("DIR")) != std::string::npos;) args.replace(at, 3, dir.string());
  // The shell splits and unquotes args, so the '' of ScriptWithoutName reaches the program as an
  // empty argument. The two streams go to separate files, so a message printed on stdout would not
  // pass.
  std::string cmd = std::string(TRAPSTAGE_BINARY) + " --headless --data-dir " + (dir / "data").string() + " " + args +
                    " > " + (dir / "out.txt").string() + " 2> " + (dir / "err.txt").string();
  int status = std::system(cmd.c_str());
  std::stringstream err;
  err << std::ifstream(dir / "err.txt").rdbuf();
  // The error text is already in memory, and removing the folder before the assertions means a
  // failed one leaves nothing behind.
  fs::remove_all(dir);

  // std::system returns a wait status rather than the exit code, so it has to be unpacked before
  // it is compared with 2.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  std::string lastLine = err.str();
  // Without this the search below would stop at the closing newline and yield an empty last line.
  if (!lastLine.empty() && lastLine.back() == '\n') lastLine.pop_back();
  // "a\nb" gives "b". With no newline rfind returns npos, and npos + 1 wraps to 0, which keeps the
  // whole text.
  lastLine = lastLine.substr(lastLine.rfind('\n') + 1);
  EXPECT_NE(lastLine.find(GetParam().message), std::string::npos) << err.str();
}

// The out-of-range rows pass the limits of the number types: 1e309 is above the largest double
// (about 1.8e308), and the twenty nines exceed 64 bits (about 1.8e19). The lambda makes each row's
// name the test's suffix, so names must be unique and hold only letters and digits.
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

using DamagedProjectRunTest = e2e::GameRunTest;

// A project file whose keys hold the wrong kind of value is refused with a line naming the key,
// never the JSON library's own words.
TEST_F(DamagedProjectRunTest, NamesTheKeyThatHoldsTheWrongKindOfValue) {
  // The text of a project.json, and the words that must follow its path and ": " in the output.
  struct Case {
    const char* project;
    const char* says;
  };
  const Case cases[] = {
      {R"({"scenes": ["Splash", 3]})", R"("scenes" must be a list of texts)"},
      {R"({"layers": "Default"})", R"("layers" must be a list of texts)"},
      {R"({"tags": [["Player"]]})", R"("tags" must be a list of texts)"},
      {R"({"scenes": ["Splash"], "firstScene": ["Splash"]})", R"("firstScene" must be a text)"},
      {R"([1, 2])", "must be a JSON object"},
  };
  fs::path overlay = dir / "assets";
  fs::create_directories(overlay);
  for (const Case& c : cases) {
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // game starts, and each case replaces the text of the one before.
    std::ofstream(overlay / "project.json") << c.project;
    int status = Run("Splash", 2, "", "--assets " + overlay.string());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2) << c.project;
    // Run sends stderr into stdout.txt as well, so the refusal is found here.
    std::string out = Read("stdout.txt");
    EXPECT_NE(out.find((overlay / "project.json").string() + ": " + c.says), std::string::npos) << c.project << "\n" << out;
    EXPECT_EQ(out.find("json.exception"), std::string::npos) << out;
  }
}

using DataFolderRunTest = e2e::GameRunTest;
using testing_support::ScratchDisk;

// Counts matches by resuming one character after each hit, so overlapping ones count too: "aa"
// occurs twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Right goes down on frame 1 and is never released. The runs using it last 250 frames of 0.02 s,
// or 5 s of play.
constexpr const char* kWalkIntoTheSpike = "1 down Right\n";

TEST_F(DataFolderRunTest, ASecondGameOnTheSameFolderExitsWithTwo) {
  // The test process itself plays the part of the first game: it holds the lock while Run starts
  // the real executable on the same folder.
  engine::DataDirLock runningGame;
  std::string problem;
  ASSERT_EQ(runningGame.Acquire(dataDir, problem), engine::DataDirLock::Result::Held) << problem;
  int status = Run("Stage1", 5, "");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(Read("stdout.txt").find("trapstage: another running game uses \"" + dataDir.string() +
                                    "\"; one data folder serves one game at a time"),
            std::string::npos)
      << Read("stdout.txt");
  // The lock is still held here, so --dump-store is run beside it; an empty result means it
  // printed no key.
  EXPECT_EQ(Store(), "") << "the second game saved nothing";
}

TEST_F(DataFolderRunTest, AReadOnlyFolderPlaysWithoutSavingAndSaysSoOnce) {
  ScratchDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  dataDir = disk.path / "data";
  // The seed has to be written before the disk turns read-only. The log and stdout.txt stay under
  // dir, off this disk, so they can still be written.
  SeedLives(7);
  ASSERT_TRUE(disk.MakeReadOnly());
  ASSERT_EQ(Run("Stage1", 250, kWalkIntoTheSpike), 0) << Read("stdout.txt");
  EXPECT_EQ(Occurrences(Read("stdout.txt"), "progress will not be saved"), 1) << Read("stdout.txt");
  // One death takes the 7 seeded lives to 6 in play, while the file checked next must still hold
  // 7.
  EXPECT_NE(Log().find("جان باقی ماند: 6"), std::string::npos) << "the death still counts in play";
  EXPECT_NE(Store().find("Lives int 7"), std::string::npos) << "--dump-store reads the read-only file: " << Store();
}

TEST_F(DataFolderRunTest, AFolderReachedThroughALinkSavesAndIsReadBack) {
  // A home on another disk: the link lies in the folders above the data folder.
  fs::create_directories(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "home");
  dataDir = dir / "home" / "share" / "trapstage";
  SeedLives(7);
  ASSERT_EQ(Run("Stage1", 250, kWalkIntoTheSpike), 0) << Read("stdout.txt");
  EXPECT_EQ(Read("stdout.txt").find("progress will not be saved"), std::string::npos) << Read("stdout.txt");
  EXPECT_NE(Store().find("Lives int 6"), std::string::npos) << Store();
  // Looking through the real path shows that the save went to the link's target.
  EXPECT_TRUE(fs::is_regular_file(dir / "real" / "share" / "trapstage" / "saves.db"));
}

TEST_F(DataFolderRunTest, AFullDiskIsReportedAsFullAndPlayGoesOn) {
  ScratchDisk disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  dataDir = disk.path / "data";
  // The folder must exist before Fill takes the remaining space.
  fs::create_directories(dataDir);
  disk.Fill();
  ASSERT_EQ(Run("Stage1", 250, kWalkIntoTheSpike), 0) << Read("stdout.txt");
  std::string out = Read("stdout.txt");
  EXPECT_EQ(Occurrences(out, "progress will not be saved"), 1) << out;
  EXPECT_NE(out.find("full"), std::string::npos) << out;
  // No lives are seeded here, so play starts from the default 50 and one death leaves 49.
  EXPECT_NE(Log().find("جان باقی ماند: 49"), std::string::npos);
}

TEST_F(DataFolderRunTest, OutputThatCannotBeWrittenIsReported) {
  // The extra options, the line expected exactly once, and the exit status: an unwritable log
  // still ends with 0, a lost screenshot with 1.
  struct Case {
    std::string args;
    std::string says;
    int status;
  };
  // /dev/full can be opened but refuses every write with "No space left on device", so it tests
  // the write; the missing folder tests the opening.
  const Case cases[] = {
      {"--log /dev/full", "Cannot write the log file \"/dev/full\": No space left on device", 0},
      {"--screenshot /dev/full", "Cannot save the screenshot /dev/full: No space left on device", 1},
      {"--screenshot /nonexistent/dir/shot.png", "Cannot save the screenshot /nonexistent/dir/shot.png", 1},
  };
  for (const Case& c : cases) {
    // Run puts these options after its own, so the log case passes --log twice and relies on the
    // later one being used.
    int status = Run("Stage1", 3, "", c.args);
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    EXPECT_EQ(Occurrences(Read("stdout.txt"), c.says), 1) << c.args << "\n" << Read("stdout.txt");
  }
}

}  // namespace
