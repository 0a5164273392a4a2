/*
 * Exercises how settings are layered, typed, reported and printed. Files and key=value overrides
 * are applied in turn to one Settings object, where a later value replaces an earlier one; the
 * typed getters then read the result, and Describe gives it as text. Input that is refused must
 * leave the earlier values as they were and be logged, which the tests read back through
 * LogCapture. The last test stands apart and checks where the user's own file is looked for.
 */
#include "engine/core/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "engine/core/log.h"
#include "tests/platform/temp_dir.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::Settings;
using testing_support::TempDir;
using testing_support::WriteFile;

// Many tests provoke warnings and errors on purpose, so stderr is muted while they run. GoogleTest
// builds a new fixture for each test, which gives each one an empty Settings and its own
// directory.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::SetStderr(false); }
  void TearDown() override { engine::Log::SetStderr(true); }

  TempDir dir;
  Settings settings;
};

TEST_F(SettingsTest, ShippedDefaultsLoad) {
  LogCapture log;
  ASSERT_TRUE(settings.LoadFile(std::filesystem::path(TRAPSTAGE_ASSETS_DIR) / "settings.json", true));
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_EQ(settings.GetString("package_id"), "com.trapstage.game");
  EXPECT_FALSE(settings.Has("secret_keys"));
}

TEST_F(SettingsTest, LaterLayersReplaceEarlierKeys) {
  WriteFile(dir / "defaults.json", R"({"a": 1, "b": "default", "c": true})");
  WriteFile(dir / "user.json", R"({"b": "user", "d": 2.5})");
  ASSERT_TRUE(settings.LoadFile(dir / "defaults.json", true));
  ASSERT_TRUE(settings.LoadFile(dir / "user.json", false));
  // Order matters here: "a" goes from 1 to 7 through the override, "b" is replaced by the user
  // file, and "c" survives because no later layer names it.
  ASSERT_TRUE(settings.ApplyOverride("a=7"));

  EXPECT_EQ(settings.GetInt("a"), 7);
  EXPECT_EQ(settings.GetString("b"), "user");
  EXPECT_TRUE(settings.GetBool("c"));
  EXPECT_DOUBLE_EQ(settings.GetDouble("d"), 2.5);
  EXPECT_FALSE(settings.Has("e"));
}

TEST_F(SettingsTest, OverrideValuesAreJsonWhenTheyParse) {
  struct Case {
    const char* arg;
    nlohmann::json expected;
  };
  // The text after the first '=' is tried as JSON and kept as a plain string if it doesn't parse.
  // So 5 becomes a number, "5" in quotes a string, and 007 stays text because JSON forbids leading
  // zeros. For k=a=b the key is k and the value a=b.
  const Case cases[] = {
      {"k=5", 5},
      {"k=-2.5", -2.5},
      {"k=true", true},
      {"k=hello world", "hello world"},
      {"k=\"5\"", "5"},
      {"k=", ""},
      {"k=a=b", "a=b"},
      {"k=007", "007"},
      {"k=[1,2]", nlohmann::json::array({1, 2})},
      {"k=سلام", "سلام"},
      // Too deep to be a setting: kept as the text it is.
      {"k=[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
       "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"},
  };
  for (const Case& c : cases) {
    Settings s;
    ASSERT_TRUE(s.ApplyOverride(c.arg)) << c.arg;
    // Describe is compared instead of a getter because it shows the stored type: GetString would
    // return the same text for the number 5 and the string "5".
    EXPECT_EQ(s.Describe(), "k = " + c.expected.dump() + "\n") << c.arg;
  }
}

TEST_F(SettingsTest, MalformedOverridesAreRefused) {
  // No '=' at all, an empty key, and an empty argument. Each costs exactly one warning and stores
  // nothing.
  for (const char* arg : {"novalue", "=5", ""}) {
    LogCapture log;
    EXPECT_FALSE(settings.ApplyOverride(arg)) << arg;
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1) << arg;
  }
  EXPECT_EQ(settings.Describe(), "");
}

TEST_F(SettingsTest, GettersReadOnlyTheirOwnTypes) {
  WriteFile(dir / "s.json",
            R"({"int": 3, "whole": 3.0, "half": 2.5, "text": "5", "flag": true,
                "list": [1], "huge": 18446744073709551615})");
  // "huge" is 2^64 - 1, which fits an unsigned 64-bit integer but no signed one, so GetInt must
  // return the fallback instead of a wrapped value.
  ASSERT_TRUE(settings.LoadFile(dir / "s.json", true));

  EXPECT_EQ(settings.GetInt("int", -1), 3);
  // A double converts only when nothing is lost: 3.0 reads as 3, while 2.5 gives the fallback.
  EXPECT_EQ(settings.GetInt("whole", -1), 3);
  EXPECT_EQ(settings.GetInt("half", -1), -1);
  EXPECT_EQ(settings.GetInt("text", -1), -1);
  EXPECT_EQ(settings.GetInt("huge", -1), -1);
  EXPECT_EQ(settings.GetInt("missing", -1), -1);
  EXPECT_DOUBLE_EQ(settings.GetDouble("int", -1), 3.0);
  EXPECT_DOUBLE_EQ(settings.GetDouble("text", -1), -1.0);
  EXPECT_EQ(settings.GetString("text", "d"), "5");
  // GetString is the lenient getter: numbers and booleans come back as text, but a list gives the
  // fallback. GetInt does not do the reverse and parse "5".
  EXPECT_EQ(settings.GetString("int", "d"), "3");
  EXPECT_EQ(settings.GetString("flag", "d"), "true");
  EXPECT_EQ(settings.GetString("list", "d"), "d");
  EXPECT_TRUE(settings.GetBool("flag", false));
  EXPECT_TRUE(settings.GetBool("int", true));
  EXPECT_FALSE(settings.GetBool("text", false));
}

TEST_F(SettingsTest, BadFilesAreReportedAndSkipped) {
  enum class Kind { File, Directory, Fifo };
  struct Case {
    const char* name;
    std::string text;
    const char* says;
    Kind kind = Kind::File;
  };
  // Columns count from 1. In broken.json the eight characters parse and the input ends at column
  // 9. In deep.json the object is level 1 and the brackets start at column 7, so the 64th bracket,
  // at column 70, opens level 65. In overflow.json the number ends at column 11 of the second
  // line, and 1e309 is beyond the range of a double.
  const Case cases[] = {
      {"broken.json", R"({"a": 2,)", "line 1, column 9"},
      {"array.json", R"([1, 2])", "not a JSON object"},
      {"secrets.json", R"({"a": 2, "secret_keys": "a"})", "secret_keys"},
      {"deep.json", "{\"a\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
       "line 1, column 70: nested deeper than 64 levels"},
      {"overflow.json", "{\"a\": 2,\n \"b\": 1e309}", "line 2, column 11: number out of range: 1e309"},
      {"dir.json", "", "is a directory", Kind::Directory},
      // A FIFO would block the start until some writer came.
      {"fifo.json", "", "not a regular file", Kind::Fifo},
  };
  // Several bad files also set "a" to 2. Since "a" must still be 1 after every case, a file that
  // fails part way may not leave any of its values behind.
  WriteFile(dir / "good.json", R"({"a": 1})");
  ASSERT_TRUE(settings.LoadFile(dir / "good.json", true));
  for (const Case& c : cases) {
    if (c.kind == Kind::File) WriteFile(dir / c.name, c.text);
    if (c.kind == Kind::Directory) std::filesystem::create_directory(dir / c.name);
    if (c.kind == Kind::Fifo) {
      ASSERT_EQ(mkfifo((dir / c.name).c_str(), 0600), 0);
    }
    // Created anew for each case, so the count of one error belongs to this file alone.
    LogCapture log;
    EXPECT_FALSE(settings.LoadFile(dir / c.name, false)) << c.name;
    ASSERT_EQ(log.CountLevel(LogLevel::Error), 1) << c.name;
    EXPECT_TRUE(log.Contains((dir / c.name).string())) << c.name;
    EXPECT_TRUE(log.Contains(c.says)) << c.name << ": " << log.Lines().at(0);
    EXPECT_EQ(settings.GetInt("a"), 1) << c.name;
  }
  // Later layers still load after a bad one.
  ASSERT_TRUE(settings.ApplyOverride("a=3"));
  EXPECT_EQ(settings.GetInt("a"), 3);
}

// The second argument decides only whether absence is logged; the call returns false both times.
TEST_F(SettingsTest, MissingFileIsQuietUnlessRequired) {
  LogCapture log;
  EXPECT_FALSE(settings.LoadFile(dir / "none.json", false));
  EXPECT_EQ(log.Lines().size(), 0u);
  EXPECT_FALSE(settings.LoadFile(dir / "none.json", true));
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
}

TEST_F(SettingsTest, SecretValuesNeverPrint) {
  WriteFile(dir / "defaults.json",
            R"({"backend_token": "t0ps3cret", "host": "example.org", "secret_keys": ["backend_token"]})");
  // This secret_keys list names only pin, yet backend_token must stay masked: the lists of all
  // layers add up, unlike ordinary keys, which are replaced.
  WriteFile(dir / "user.json", R"({"backend_token": "us3rsecret", "secret_keys": ["pin"]})");
  ASSERT_TRUE(settings.LoadFile(dir / "defaults.json", true));
  ASSERT_TRUE(settings.LoadFile(dir / "user.json", true));
  ASSERT_TRUE(settings.ApplyOverride("pin=1234"));

  EXPECT_EQ(settings.GetString("backend_token"), "us3rsecret");
  // Only the printed form is masked, as GetString above still returns the real value. The
  // secret_keys list itself is not printed as a setting.
  EXPECT_EQ(settings.Describe(),
            "backend_token = ***\n"
            "host = \"example.org\"\n"
            "pin = ***\n");
}

TEST(SettingsUserFile, FollowsXdgConfigHome) {
  struct Case {
    std::optional<std::string> xdg;
    std::string expected;
  };
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string because the setenv and unsetenv calls below may invalidate the pointer
  // getenv returned.
  std::optional<std::string> saved = oldXdg ? std::optional<std::string>(oldXdg) : std::nullopt;
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  // Only an absolute path counts. An unset, empty or relative value falls back to .config under
  // HOME.
  const Case cases[] = {
      {"/cfg", "/cfg/trapstage/settings.json"},
      {std::nullopt, home + "/.config/trapstage/settings.json"},
      {"", home + "/.config/trapstage/settings.json"},
      {"relative/dir", home + "/.config/trapstage/settings.json"},
  };
  for (const Case& c : cases) {
    if (c.xdg) {
      setenv("XDG_CONFIG_HOME", c.xdg->c_str(), 1);
    } else {
      unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(Settings::UserFile().string(), c.expected) << c.xdg.value_or("(unset)");
  }
  // The environment belongs to the whole process, so the old state is put back, including the case
  // where the variable was not set.
  if (saved) {
    setenv("XDG_CONFIG_HOME", saved->c_str(), 1);
  } else {
    unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
