#pragma once
// A headless engine for game behaviour tests: physics, scripted-by-code input, UI events, silent
// audio and an in-memory (or temp-file) store bound to PlayerPrefs, with fixed-step frames. The
// run's clock steps with them, so every simulated service answers at a known frame.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/persistent_store.h"
#include "engine/input/input.h"

namespace engine {
class NetworkSystem;
}

namespace game::test {

/// Input fed from test code: what is queued is applied at the start of the next frame.
class ProgrammaticInput : public engine::InputBackend {
 public:
  void Poll(engine::InputSystem& input) override;

  void QueueKeyDown(engine::KeyCode key);
  void QueueKeyUp(engine::KeyCode key);
  /// A pointer event addressed to a UI element by object name.
  void QueuePointer(engine::PointerEvent::Kind kind, const std::string& objectName, int pointerId);

 private:
  struct Pending {
    bool isKey;
    bool down;
    engine::KeyCode key;
    engine::PointerEvent pointer;
  };
  std::vector<Pending> pending;
};

struct HarnessOptions {
  /// Asset roots searched before the test assets dir and the built-in assets.
  std::vector<std::string> extraAssetRoots;
  /// Keep the store in a SQLite file in a fresh temp dir instead of in memory.
  bool storeOnDisk = false;
  /// Frame duration used by Step.
  float dt = 0.02f;
  /// The run's clock follows the wall instead of stepping with the frames.
  bool wallClock = false;
};

/// One engine with every system a stage needs, current for the harness's lifetime. Create one per
/// test; the constructor registers every component class and clears the process-wide settings.
class GameHarness {
 public:
  explicit GameHarness(HarnessOptions options = {});
  ~GameHarness();
  GameHarness(const GameHarness&) = delete;
  GameHarness& operator=(const GameHarness&) = delete;

  engine::Engine& Engine() { return *engine; }
  engine::NetworkSystem& Net();
  /// Makes this harness's engine, systems and store the ones game code reaches (tests that run
  /// several harnesses as networked peers in one process). Every step does it first.
  void MakeCurrent();
  engine::PersistentStore& Store() { return store; }
  engine::LogCapture& Log() { return log; }
  /// The temp dir holding the store file (storeOnDisk), else empty.
  const std::filesystem::path& DataDir() const { return dataDir; }
  /// What the store file (or `file`, a copy of it) holds under `key`, read by a store of its own:
  /// what a restart would see, not what is in memory. nullopt when it has no such key. Needs
  /// storeOnDisk.
  std::optional<int> SavedInt(const std::string& key, const std::filesystem::path& file = {}) const;
  std::optional<std::string> SavedText(const std::string& key, const std::filesystem::path& file = {}) const;
  /// Copies the store file as it is at this moment, with its write-ahead log, to `file`; logs
  /// nothing, so a log sink may call it to catch the moment of an event.
  void CopySaveFile(const std::filesystem::path& file) const;

  /// Runs the start-up hooks and loads the scene at once; false when it cannot be loaded.
  bool Boot(const std::string& scene);
  /// Loads the scene at once, without start-up hooks; false when it cannot be loaded.
  bool LoadScene(const std::string& scene);

  /// Runs `frames` frames of the fixed dt.
  void Step(int frames = 1);
  /// Runs frames of the fixed dt until at least `seconds` of game time have passed.
  void StepSeconds(double seconds);
  /// Runs frames until `done` holds or `maxFrames` ran; returns whether it holds.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 1000);

  /// Pointer down, up and click on the named UI object, all in the next frame (then runs it).
  void Click(const std::string& objectName, int pointerId = 0);
  /// Pointer down on the named UI object in the next frame (then runs it).
  void PointerDown(const std::string& objectName, int pointerId = 0);
  /// Pointer up in the next frame (then runs it); it reaches the element the pointer went down on.
  void PointerUp(const std::string& objectName, int pointerId = 0);
  /// Key goes down (held from then on) at the start of the next frame; does not run a frame.
  void KeyDown(engine::KeyCode key);
  /// Key goes up at the start of the next frame; does not run a frame.
  void KeyUp(engine::KeyCode key);

  /// First active object with this name, or nullptr.
  static engine::GameObject* Find(const std::string& name);

 private:
  struct Systems;
  engine::LogCapture log;
  engine::PersistentStore store;
  std::filesystem::path dataDir;
  float dt;
  std::unique_ptr<engine::Engine> engine;
  ProgrammaticInput* input = nullptr;  // owned by the input system
  std::unique_ptr<Systems> systems;
};

}  // namespace game::test
