#pragma once
// A testing aid for the start-up benchmark (scripts/window_bench): when the environment variable
// TRAPSTAGE_FIRST_PRESENT_FILE names a file, the moment the first frame's present returned is
// written there once, as seconds on CLOCK_MONOTONIC, the clock the benchmark reads before it starts
// the program. Header-only, so that the minimal SDL2 window program beside the game stamps its
// first present the same way.

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace engine {

inline void StampFirstPresent() {
  static bool stamped = false;
  if (stamped) return;
  stamped = true;
  const char* path = std::getenv("TRAPSTAGE_FIRST_PRESENT_FILE");
  if (!path || !*path) return;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  if (std::FILE* file = std::fopen(path, "w")) {
    std::fprintf(file, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fclose(file);
  }
}

}  // namespace engine
