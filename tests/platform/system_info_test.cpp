/*
 * Checks where the device identifier comes from. A device_id setting wins; otherwise the first
 * usable machine-id file is hashed, and with none usable a random id is created and kept under
 * data_dir. The settings and the list of candidate files are process-wide, so the fixture points
 * them at a temporary directory or resets them around each test.
 */
#include "engine/platform/system_info.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "tests/platform/temp_dir.h"

namespace {

using engine::Settings;
using engine::SystemInfo;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr const char* MachineA = "0123456789abcdef0123456789abcdef";
constexpr const char* MachineB = "fedcba9876543210fedcba9876543210";

class SystemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderr(false);
    // Keeps any generated id inside the temporary directory, away from the user's real data.
    Settings::Current().Set("data_dir", (dir / "data").string());
  }
  void TearDown() override {
    Settings::Current().Clear();
    SystemInfo::SetMachineIdFilesForTesting({"/etc/machine-id", "/var/lib/dbus/machine-id"});
    engine::Log::SetStderr(true);
  }

  // The list stays in force after the call, so later direct calls to deviceUniqueIdentifier in the
  // same test use it too.
  std::string IdWithMachineFiles(std::vector<std::filesystem::path> files) {
    SystemInfo::SetMachineIdFilesForTesting(std::move(files));
    return SystemInfo::deviceUniqueIdentifier();
  }

  TempDir dir;
};

bool IsSha256Hex(const std::string& id) { return std::regex_match(id, std::regex("[0-9a-f]{64}")); }

TEST_F(SystemInfoTest, IdIsAStableHashThatHidesTheMachineId) {
  WriteFile(dir / "a", std::string(MachineA) + "\n");
  WriteFile(dir / "b", std::string(MachineB) + "\n");
  std::string a = IdWithMachineFiles({dir / "a"});
  EXPECT_TRUE(IsSha256Hex(a)) << a;
  EXPECT_EQ(a.find(MachineA), std::string::npos);
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), a);
  EXPECT_EQ(IdWithMachineFiles({dir / "a"}), a);  // read again from the file, not remembered
  EXPECT_NE(IdWithMachineFiles({dir / "b"}), a);
}

TEST_F(SystemInfoTest, UnusableMachineIdFilesFallThroughInOrder) {
  WriteFile(dir / "b", std::string(MachineB) + "\n");
  std::string expected = IdWithMachineFiles({dir / "b"});
  // Empty, a placeholder word, too short, and 32 characters that aren't hex: the right length
  // alone is not enough. Each must give the same id as if file b were the only candidate.
  for (const char* bad : {"", "uninitialized\n", "0123\n", "not hex, but thirty-two chars!!!\n"}) {
    WriteFile(dir / "bad", bad);
    EXPECT_EQ(IdWithMachineFiles({dir / "missing", dir / "bad", dir / "b"}), expected) << bad;
  }
}

TEST_F(SystemInfoTest, WithoutMachineIdARandomIdIsKeptInTheDataDir) {
  std::string first = IdWithMachineFiles({dir / "missing"});
  EXPECT_TRUE(IsSha256Hex(first)) << first;
  std::string kept = ReadFile(dir / "data" / "machine-id");
  // 33 bytes matches the files written above: 32 characters and a newline.
  EXPECT_EQ(kept.size(), 33u);
  EXPECT_EQ(IdWithMachineFiles({dir / "missing"}), first);

  // A new data_dir has no kept id, so another one is made; switching back finds the first again.
  Settings::Current().Set("data_dir", (dir / "other").string());
  EXPECT_NE(SystemInfo::deviceUniqueIdentifier(), first);
  Settings::Current().Set("data_dir", (dir / "data").string());
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);
}

TEST_F(SystemInfoTest, TheSettingReplacesTheDerivedId) {
  WriteFile(dir / "a", std::string(MachineA) + "\n");
  std::string derived = IdWithMachineFiles({dir / "a"});
  Settings::Current().Set("device_id", "test-device-7");
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), "test-device-7");
  // An empty device_id counts as not set.
  Settings::Current().Set("device_id", "");
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), derived);
}

// Uses the system's own file list. It also holds on a machine without those files, since the
// random id is kept between the two calls.
TEST_F(SystemInfoTest, ThisMachineHasAnId) {
  std::string id = SystemInfo::deviceUniqueIdentifier();
  EXPECT_TRUE(IsSha256Hex(id)) << id;
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), id);
}

}  // namespace
