/*
 * Checks the application identifier and which addresses OpenURL hands on. The address rules run
 * against a replaced opener that only records, while the later tests use the built-in path, with
 * PATH pointed at a temporary folder so that a script, or nothing at all, answers to xdg-open.
 * PATH, the opener, the settings and the log switch are shared by the whole process, so the
 * fixture puts them back after each test.
 */
#include "engine/platform/application.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "tests/platform/temp_dir.h"

namespace {

using engine::Application;
using engine::LogCapture;
using engine::LogLevel;
using testing_support::TempDir;
using testing_support::WriteFile;

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetStderr(false);
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    // The recording opener refers to a vector local to its test, so it must not stay installed.
    Application::SetUrlOpenerForTesting(nullptr);
    engine::Settings::Current().Clear();
    engine::Log::SetStderr(true);
  }

  std::string savedPath;
  TempDir dir;
};

TEST_F(ApplicationTest, IdentifierComesFromTheSettings) {
  EXPECT_EQ(Application::identifier(), "com.trapstage.game");
  engine::Settings::Current().Set("package_id", "org.example.other");
  EXPECT_EQ(Application::identifier(), "org.example.other");
}

TEST_F(ApplicationTest, OnlyWebAddressesAreOpened) {
  struct Case {
    std::string url;
    bool opened;
  };
  // The scheme is matched in either case, but needs something after it. The explicit length 22
  // keeps the zero byte and the x that follow the 20 characters of the address; without it the
  // text would end at 20 and pass as valid.
  const Case cases[] = {
      {"https://example.com/", true},
      {"http://example.com/a?b=1&c=$(id)", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"https://", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com", false},
      {"example.com", false},
      {"", false},
      {" https://example.com", false},
      {"--help https://example.com", false},
      {"https://example.com/\nhttps://evil.example", false},
      {std::string("https://example.com/\0x", 22), false},
      {"https://example.com/\x7f", false},
  };
  for (const Case& c : cases) {
    std::vector<std::string> opened;
    Application::SetUrlOpenerForTesting([&](const std::string& url) { opened.push_back(url); });
    LogCapture log;
    Application::OpenURL(c.url);
    if (c.opened) {
      EXPECT_EQ(opened, std::vector<std::string>{c.url}) << c.url;
      EXPECT_EQ(log.Lines().size(), 0u) << c.url;
    } else {
      EXPECT_TRUE(opened.empty()) << c.url;
      ASSERT_EQ(log.CountLevel(LogLevel::Warning), 1) << c.url;
      // An address cannot write lines of its own into the log.
      EXPECT_EQ(log.Lines()[0].find('\n'), std::string::npos) << c.url;
    }
  }
}

TEST_F(ApplicationTest, XdgOpenGetsTheAddressAsItsOneArgument) {
  // A stand-in xdg-open that reports its arguments through descriptor 9.
  ASSERT_EQ(fcntl(9, F_GETFD), -1) << "descriptor 9 is taken";
  WriteFile(dir / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" >&9\n");
  ASSERT_EQ(chmod((dir / "xdg-open").c_str(), 0755), 0);
  setenv("PATH", dir.path.c_str(), 1);
  int fds[2];
  // Close-on-exec keeps both pipe ends out of the child; dup2 makes descriptor 9 without that
  // flag, so 9 alone survives into the script.
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(dup2(fds[1], 9), 9);
  close(fds[1]);

  // Run through a shell, this text would create the file `ran`.
  std::string url = "https://example.com/a?x=1&y=$(touch " + (dir / "ran").string() + ");`id` z";
  LogCapture log;
  Application::OpenURL(url);
  // The parent's last write end has to go, or the read below would not see the end when the script
  // exits.
  close(9);

  std::string reported;
  char buffer[512];
  pollfd p{fds[0], POLLIN, 0};
  // The read ends when the stand-in exits; the timeout only guards a hang.
  while (poll(&p, 1, 10000) == 1) {
    ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    reported.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  EXPECT_EQ(reported, "1\n" + url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
  EXPECT_EQ(log.Lines().size(), 0u);
}

TEST_F(ApplicationTest, WithoutXdgOpenOnlyAWarningIsLogged) {
  setenv("PATH", dir.path.c_str(), 1);
  LogCapture log;
  Application::OpenURL("https://example.com/");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains("xdg-open"));
}

}  // namespace
