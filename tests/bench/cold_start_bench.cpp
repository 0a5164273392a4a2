// Cold start of a headless run of the menu's first frame, each run beside a minimal SDL2
// program that draws one offscreen frame: process start, libraries, settings, save file,
// scene and one frame, against what any SDL2 program pays. And a long run of stepped frames
// beside that first frame.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs the program to its end; its wall time in seconds, or a negative number when it failed.
double TimedRun(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  auto start = Clock::now();
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&quiet);
  int status = 0;
  if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

/// Mean wall seconds of two programs run one after the other in each iteration; the
/// iteration's time is the first one's. Fails the benchmark when a run fails.
struct PairTimes {
  double first = 0, second = 0;
};
PairTimes TimePair(benchmark::State& state, const std::function<double()>& first,
                   const std::function<double()>& second) {
  PairTimes sum;
  for (auto _ : state) {
    double a = first();
    double b = second();
    if (a < 0 || b < 0) {
      state.SkipWithError("a program failed");
      break;
    }
    state.SetIterationTime(a);
    sum.first += a;
    sum.second += b;
  }
  auto runs = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
  return {sum.first / runs, sum.second / runs};
}

void BM_ColdStartHeadlessMainMenu(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto dataDir = std::filesystem::temp_directory_path() / ("trapstage_cold_start_" + std::to_string(getpid()));
  std::vector<std::string> game{TRAPSTAGE_BINARY, "--headless", "--scene", "MainMenu", "--frames", "1",
                                "--data-dir", dataDir.string()};
  PairTimes t = TimePair(state, [&] { return TimedRun(game); }, [] { return TimedRun({MINIMAL_SDL_PROGRAM}); });
  state.counters["game_ms"] = t.first * 1e3;
  state.counters["sdl_ms"] = t.second * 1e3;
  state.counters["ratio"] = t.second > 0 ? t.first / t.second : 0;
  std::error_code ignored;
  std::filesystem::remove_all(dataDir, ignored);
}
BENCHMARK(BM_ColdStartHeadlessMainMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// 100,000 frames of the menu on the run's stepped clock (--dt), beside the same run of one frame:
// the frames' own cost is the difference, and the clock must not make an idle frame wait.
void BM_HeadlessMenuHundredThousandSteppedFrames(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto dataDir = std::filesystem::temp_directory_path() / ("trapstage_stepped_run_" + std::to_string(getpid()));
  auto run = [&](const char* frames) {
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    return TimedRun({TRAPSTAGE_BINARY, "--headless", "--dt", "0.02", "--scene", "MainMenu", "--frames", frames,
                     "--data-dir", dataDir.string()});
  };
  PairTimes t = TimePair(state, [&] { return run("100000"); }, [&] { return run("1"); });
  state.counters["run_ms"] = t.first * 1e3;
  state.counters["one_frame_run_ms"] = t.second * 1e3;
  state.counters["frame_us"] = (t.first - t.second) / 99999 * 1e6;
  std::error_code ignored;
  std::filesystem::remove_all(dataDir, ignored);
}
BENCHMARK(BM_HeadlessMenuHundredThousandSteppedFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
