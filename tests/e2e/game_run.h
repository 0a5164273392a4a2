#pragma once
// Runs the real executable headless with scripted input, and reads back the saved state
// (--dump-store) and the log it wrote.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/core/persistent_store.h"

namespace e2e {

namespace fs = std::filesystem;

/// A UDP port free right now on 127.0.0.1.
inline int FreeUdpPort() {
  int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

/// What --dump-store prints for the data folder `folder`.
inline std::string StoreIn(const fs::path& folder) {
  std::string cmd = std::string(TRAPSTAGE_BINARY) + " --dump-store --data-dir " + folder.string();
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    std::array<char, 256> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    ::pclose(p);
  }
  return out;
}

class GameRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("trapstage-e2e-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    dataDir = dir / "data";
    fs::create_directories(dataDir);
  }
  void TearDown() override { fs::remove_all(dir); }

  /// A saved value before the run, written the way the game writes it.
  void SeedInt(const std::string& key, int value) {
    engine::PersistentStore store;
    ASSERT_TRUE(store.Open(dataDir / "saves.db"));
    store.SetInt(key, value);
    ASSERT_TRUE(store.Save());
  }
  void SeedLives(int lives) { SeedInt("Lives", lives); }

  /// Runs the game headless; returns its exit status. `script` becomes the --input file.
  int Run(const std::string& scene, int frames, const std::string& script, const std::string& extra = "") {
    std::ofstream(dir / "input.txt") << script;
    std::string cmd = std::string(TRAPSTAGE_BINARY) + " --headless --scene " + scene + " --frames " +
                      std::to_string(frames) + " --dt 0.02 --input " + (dir / "input.txt").string() +
                      " --data-dir " + dataDir.string() + " --log " + (dir / "game.log").string() +
                      " --set adivery.load_delay=0 --set adivery.ad_seconds=1 " + extra + " > " +
                      (dir / "stdout.txt").string() + " 2>&1";
    return std::system(cmd.c_str());
  }

  /// The saved state as --dump-store prints it ("KEY int N" / "KEY text S" lines).
  std::string Store() { return StoreIn(dataDir); }

  std::string Read(const std::string& name) {
    std::stringstream s;
    s << std::ifstream(dir / name).rdbuf();
    return s.str();
  }
  std::string Log() { return Read("game.log"); }

  fs::path dir;
  /// Where the run keeps its saves; dir/data unless a test moves it.
  fs::path dataDir;
};

}  // namespace e2e
