#include "app/runtime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "app/frame_pacer.h"
#include "app/scene_dump.h"
#include "app/systems.h"
#include "engine/core/data_dir_lock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/persistent_store.h"
#include "engine/core/run_clock.h"
#include "engine/core/settings.h"
#include "engine/net/net.h"
#include "engine/platform/player_prefs.h"
#include "game/core/persistent_keys.h"
#include "game/register_components.h"

namespace app {

namespace {

constexpr double kHeadlessFrame = 1.0 / 60.0;
constexpr float kLongestLiveFrame = 0.1f;  // a stalled window must not make the world jump

// A steady clock, so setting the system time cannot make a frame look long or negative. Only
// differences between two readings mean anything.
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::filesystem::path BuiltInAssets() {
  if (const char* env = std::getenv("TRAPSTAGE_ASSETS")) return env;
  return TRAPSTAGE_ASSETS_DIR;
}

// Goes from general to specific: built-in file, user file, --set, then --headless. Throws
// UsageError for a refused override, so it must be called where that is caught.
void LoadSettings(const CommandLine& cl) {
  engine::Settings& settings = engine::Settings::Current();
  settings.LoadFile(BuiltInAssets() / "settings.json", false);
  settings.LoadFile(engine::Settings::UserFile(), false);
  for (auto& [key, value] : cl.settings)
    if (!settings.ApplyOverride(key + "=" + value)) throw UsageError("--set " + key + ": value not accepted");
  if (cl.headless) settings.Set("headless", true);
}

/// Hosts or joins as the command line asks, through the project's network manager (made from its
/// template when the first scene has none). False when it cannot start.
bool StartNetwork(engine::Engine& engine, const CommandLine& cl) {
  // A run that asks for neither role counts as success and leaves any manager alone.
  if (!cl.host && cl.joinHost.empty()) return true;
  if (!engine::NetworkManager::singleton) {
    try {
      engine.Instantiate(engine::TemplateRef{"network_manager"}, {}, {});
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("No network manager: ") + e.what());
      return false;
    }
  }
  engine::NetworkManager& manager = *engine::NetworkManager::singleton;
  if (cl.host) {
    // Port and address must be in place before the start calls below, which take no arguments.
    if (cl.hostPort) manager.networkPort = *cl.hostPort;
    return manager.StartHost();
  }
  manager.networkAddress = cl.joinHost;
  if (cl.joinPort) manager.networkPort = *cl.joinPort;
  return manager.StartClient();
}

int DumpStore(engine::PersistentStore& store) {
  for (const engine::StoreEntry& e : store.Entries()) {
    if (e.type == engine::StoreValueType::Int)
      std::printf("%s int %d\n", e.key.c_str(), e.intValue);
    else
      std::printf("%s text %s\n", e.key.c_str(), e.textValue.c_str());
  }
  return 0;
}

/// Scenes seen during the run, for the headless report.
class SceneTrail {
 public:
  // Drops only consecutive repeats, so A, A, B, A reads "A -> B -> A" and a return to a scene
  // still shows.
  void Note(const std::string& scene) {
    if (scenes.empty() || scenes.back() != scene) scenes.push_back(scene);
  }
  std::string Text() const {
    std::string out;
    for (auto& s : scenes) out += (out.empty() ? "" : " -> ") + s;
    return out;
  }

 private:
  std::vector<std::string> scenes;
};

}  // namespace

int Run(const CommandLine& cl) {
  if (!cl.logFile.empty() && !engine::Log::OpenFile(cl.logFile)) {
    std::fprintf(stderr, "trapstage: cannot open log file '%s'\n", cl.logFile.c_str());
    return 2;
  }
  try {
    LoadSettings(cl);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "trapstage: %s\n", e.what());
    return 2;
  }

  std::filesystem::path dataDir = cl.dataDir.empty() ? engine::PersistentStore::DefaultDataDir()
                                                      : std::filesystem::path(cl.dataDir);
  engine::Settings::Current().Set("data_dir", dataDir.string());
  engine::PersistentStore store;
  for (const game::PersistentKeyType& k : game::kPersistentKeyTypes) store.ExpectType(k.key, k.type);
  if (cl.dumpStore) {
    if (!store.OpenReadOnly(dataDir / "saves.db")) return 2;
    return DumpStore(store);
  }
  // A folder that cannot hold saves (read-only, full, a link where a file belongs) still plays
  // from what it holds, without saving, and says so once.
  engine::DataDirLock dataDirLock;
  std::string problem;
  bool writable = false;
  switch (dataDirLock.Acquire(dataDir, problem)) {
    case engine::DataDirLock::Result::InUse:
      std::fprintf(stderr, "trapstage: %s; one data folder serves one game at a time\n", problem.c_str());
      return 2;
    case engine::DataDirLock::Result::Unavailable:
      engine::Log::Error("Cannot use the data folder: " + problem + "; progress will not be saved");
      break;
    case engine::DataDirLock::Result::Held:
      writable = store.Open(dataDir / "saves.db");
      break;
  }
  if (!writable) store.OpenReadOnly(dataDir / "saves.db");
  engine::PlayerPrefs::Bind(&store);

  engine::EngineOptions options;
  options.assetRoots = cl.assetRoots;
  options.assetRoots.push_back(BuiltInAssets().string());
  options.randomSeed = static_cast<uint64_t>(engine::Settings::Current().GetInt("random_seed", 1));
  int status = 0;
  {
    engine::Engine engine(options);
    game::RegisterAllComponents();
    std::unique_ptr<Systems> systems;
    try {
      systems = std::make_unique<Systems>(engine, cl);
    } catch (const UsageError& e) {
      std::fprintf(stderr, "trapstage: %s\n", e.what());
      engine::PlayerPrefs::Bind(nullptr);
      return 2;
    }

    // A window without --dt plays in real time, paced to the display; everything else runs flat
    // out with a fixed frame time.
    std::optional<FramePacer> pacer;
    if (systems->Windowed() && !cl.dt) pacer.emplace(systems->RefreshRate());
    // Two processes playing together share the clock on the wall: a networked run that is not
    // paced by its window still lasts its frames' time, instead of running ahead of its peer.
    bool networked = cl.host || !cl.joinHost.empty();
    // Without either, the run's clock steps with the frames, so every real-time wait and every
    // simulated service keeps to the frames: the run plays the same at any speed.
    if (!pacer && !networked) engine::RunClock::Instance().UseSteppedClock();

    std::string first = cl.scene.empty() ? engine.Assets().Project().firstScene : cl.scene;
    if (first.empty() || !engine.Assets().HasScene(first)) {
      std::fprintf(stderr, "trapstage: unknown scene '%s'\n", first.c_str());
      engine::PlayerPrefs::Bind(nullptr);
      return 2;
    }
    if (!engine.Boot(first)) {
      std::fprintf(stderr, "trapstage: the scene '%s' failed to load (see the log)\n", first.c_str());
      engine::PlayerPrefs::Bind(nullptr);
      return 2;
    }

    if (!StartNetwork(engine, cl)) {
      std::fprintf(stderr, "trapstage: the co-op game could not start (see the log)\n");
      engine::PlayerPrefs::Bind(nullptr);
      return 2;
    }

    SceneTrail trail;
    trail.Note(engine.ActiveSceneName());
    auto wallStart = std::chrono::steady_clock::now();
    double fixedFrame = cl.dt.value_or(kHeadlessFrame);
    std::optional<long> budget = FrameBudget(cl, pacer ? std::nullopt : std::optional<double>(fixedFrame));
    long frames = 0;
    while (!engine.QuitRequested()) {
      if (budget && frames >= *budget) break;
      if (pacer && cl.seconds && engine.GameTime() >= *cl.seconds) break;
      float dt = static_cast<float>(fixedFrame);
      if (pacer) dt = std::min(static_cast<float>(pacer->FrameStart(SteadySeconds())), kLongestLiveFrame);
      engine.Frame(dt);
      systems->FrameEnded();
      if (pacer) std::this_thread::sleep_for(std::chrono::duration<double>(pacer->FrameEnd(SteadySeconds())));
      ++frames;
      if (networked && !pacer)
        std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(frames * fixedFrame)));
      trail.Note(engine.ActiveSceneName());
    }

    if (!cl.screenshotFile.empty() && !systems->SaveScreenshot(cl.screenshotFile)) status = 1;
    if (!cl.dumpSceneFile.empty()) {
      std::ofstream out(cl.dumpSceneFile);
      out << DumpScene(engine).dump(1) << '\n';
      if (!out) {
        engine::Log::Error("Cannot write the scene dump to " + cl.dumpSceneFile);
        status = 1;
      }
    }
    if (cl.headless)
      std::printf("trapstage: ran %ld frames, %.2f s of game time; scenes: %s\n", frames, engine.GameTime(),
                  trail.Text().c_str());
    engine.Shutdown();
    // On disk before the window and the sound device close: closing a device waits for its
    // last buffers to play out, and a quit must never cost progress to a device that is slow
    // (or stuck) closing, or to the player ending the process once the window is gone.
    store.Save();
  }
  store.Save();  // whatever the systems' teardown wrote
  engine::PlayerPrefs::Bind(nullptr);
  return status;
}

}  // namespace app
