/*
 * Runs the game engine inside a test process, with input coming from test calls instead of
 * devices. The constructor resets process-wide state, binds the store, builds the engine and then
 * the systems on top of it; the destructor takes these down in reverse. Input calls only queue
 * events, which the input backend hands over when it is next polled during a frame. The stepping
 * calls first make this harness current, because the engine, its systems and the PlayerPrefs
 * binding are process-wide and another harness may have claimed them.
 */
#include "tests/support/game_harness.h"

#include <atomic>
#include <unistd.h>

#include "engine/audio/audio.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/settings.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui.h"
#include "game/register_components.h"
#include "sdk/phone/ui_thread.h"

namespace game::test {

// Replays the events in the order they were queued, then empties the list so that none is applied
// twice. Everything queued since the last poll lands in the same one.
void ProgrammaticInput::Poll(engine::InputSystem& input) {
  for (Pending& p : pending) {
    if (!p.isKey)
      input.AddPointerEvent(p.pointer);
    else if (p.down)
      input.PressKey(p.key);
    else
      input.ReleaseKey(p.key);
  }
  pending.clear();
}

void ProgrammaticInput::QueueKeyDown(engine::KeyCode key) { pending.push_back({true, true, key, {}}); }

void ProgrammaticInput::QueueKeyUp(engine::KeyCode key) { pending.push_back({true, false, key, {}}); }

// The entry's key stays None because Poll looks only at the pointer part when isKey is false.
void ProgrammaticInput::QueuePointer(engine::PointerEvent::Kind kind, const std::string& objectName,
                                     int pointerId) {
  engine::PointerEvent e;
  e.kind = kind;
  e.pointerId = pointerId;
  e.targetObject = objectName;
  pending.push_back({false, false, engine::KeyCode::None, e});
}

// Members are built from top to bottom and destroyed from bottom to top, so audio goes first and
// physics last. Each takes the engine by reference, so the engine must outlive this struct.
struct GameHarness::Systems {
  explicit Systems(engine::Engine& e, std::unique_ptr<engine::InputBackend> backend)
      : physics(e), input(e, std::move(backend)), network(e), events(e), audio(e, std::make_unique<engine::SilentAudio>()) {}
  engine::PhysicsSystem physics;
  engine::InputSystem input;
  engine::NetworkSystem network;
  engine::EventSystem events;
  engine::AudioSystem audio;
};

namespace {

// The process id separates test processes running at once and the counter separates harnesses
// within one: process 4242 gets trapstage-test-4242-0, then trapstage-test-4242-1. Removing the
// directory first matters because ids are reused and an earlier run may have left files there.
std::filesystem::path FreshTempDir() {
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("trapstage-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

GameHarness::GameHarness(HarnessOptions options) : dt(options.dt) {
  engine::Log::SetStderr(false);
  // What an earlier test left on the phone's UI thread or queued for the main thread (a rating
  // dialog asked for at a goal) must not show up in this one.
  sdk::UiThread::Reset();
  engine::MainThreadDispatcher::Instance().Clear();
  // Clearing has to come before the two Set calls, or it would wipe them.
  engine::Settings::Current().Clear();
  engine::Settings::Current().Set("headless", true);
  // Everything the simulated services write (analytics events, launched intents) stays here too.
  dataDir = FreshTempDir();
  engine::Settings::Current().Set("data_dir", dataDir.string());
  if (options.storeOnDisk) store.Open(dataDir / "saves.db");
  engine::PlayerPrefs::Bind(&store);

  engine::EngineOptions engineOptions;
  engineOptions.assetRoots = options.extraAssetRoots;
  engineOptions.assetRoots.push_back(std::string(TRAPSTAGE_TEST_DATA_DIR) + "/assets");
  engineOptions.assetRoots.push_back(TRAPSTAGE_ASSETS_DIR);
  engineOptions.steppedClock = !options.wallClock;
  engine = std::make_unique<engine::Engine>(engineOptions);
  game::RegisterAllComponents();
  auto backend = std::make_unique<ProgrammaticInput>();
  // Taken before the move, since backend is null afterwards. The pointer is valid only as long as
  // systems lives.
  input = backend.get();
  systems = std::make_unique<Systems>(*engine, std::move(backend));
}

GameHarness::~GameHarness() {
  // Another harness may be current by now, and the teardown below must reach this one's world.
  MakeCurrent();
  sdk::UiThread::Reset();  // its work must not outlive the world it reaches into
  systems->network.Stop();
  engine->Shutdown();  // objects go while the systems they use still exist
  systems.reset();
  engine.reset();
  // Unbound before the store closes, so PlayerPrefs is not left pointing at it.
  engine::PlayerPrefs::Bind(nullptr);
  store.Close();
  if (!dataDir.empty()) {
    // The error_code overload keeps a failed delete from throwing out of a destructor, which would
    // end the process.
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
  }
}

namespace {
// The store file at `file`, opened by a store of its own; nullptr when it cannot be opened.
std::unique_ptr<engine::PersistentStore> OpenCopy(const std::filesystem::path& file) {
  auto fresh = std::make_unique<engine::PersistentStore>();
  if (file.empty() || !fresh->Open(file)) return nullptr;
  return fresh;
}
}  // namespace

std::optional<int> GameHarness::SavedInt(const std::string& key, const std::filesystem::path& file) const {
  auto fresh = OpenCopy(file.empty() ? store.Path() : file);
  if (!fresh || !fresh->HasKey(key)) return std::nullopt;
  return fresh->GetInt(key);
}

std::optional<std::string> GameHarness::SavedText(const std::string& key, const std::filesystem::path& file) const {
  auto fresh = OpenCopy(file.empty() ? store.Path() : file);
  if (!fresh || !fresh->HasKey(key)) return std::nullopt;
  return fresh->GetString(key);
}

void GameHarness::CopySaveFile(const std::filesystem::path& file) const {
  std::error_code ignored;
  const std::filesystem::path from = store.Path();
  // SQLite may still hold recent commits in the -wal file, so the main file alone could miss them.
  // If there is no such file, that copy fails quietly.
  for (const char* suffix : {"", "-wal"})
    std::filesystem::copy_file(from.string() + suffix, file.string() + suffix,
                               std::filesystem::copy_options::overwrite_existing, ignored);
}

bool GameHarness::Boot(const std::string& scene) { return engine->Boot(scene); }

bool GameHarness::LoadScene(const std::string& scene) { return engine->LoadSceneNow(scene); }

engine::NetworkSystem& GameHarness::Net() { return systems->network; }

void GameHarness::MakeCurrent() {
  engine->MakeCurrent();
  systems->physics.MakeCurrent();
  systems->input.MakeCurrent();
  systems->network.MakeCurrent();
  engine::PlayerPrefs::Bind(&store);
}

void GameHarness::Step(int frames) {
  MakeCurrent();
  for (int i = 0; i < frames; ++i) engine->Frame(dt);
}

void GameHarness::StepSeconds(double seconds) {
  MakeCurrent();
  // The small allowance keeps a tiny rounding shortfall in the summed time from costing an extra
  // frame. Zero seconds runs none.
  double until = engine->GameTime() + seconds - 1e-9;
  while (engine->GameTime() < until) engine->Frame(dt);
}

// The condition is tested before each frame, so one that already holds runs no frame.
bool GameHarness::StepUntil(const std::function<bool()>& done, int maxFrames) {
  MakeCurrent();
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine->Frame(dt);
  }
  // Catches a condition that the last frame made true: with maxFrames 3, done is asked up to four
  // times around three frames.
  return done();
}

void GameHarness::Click(const std::string& objectName, int pointerId) {
  input->QueuePointer(engine::PointerEvent::Kind::Down, objectName, pointerId);
  input->QueuePointer(engine::PointerEvent::Kind::Up, objectName, pointerId);
  input->QueuePointer(engine::PointerEvent::Kind::Click, objectName, pointerId);
  Step();
}

void GameHarness::PointerDown(const std::string& objectName, int pointerId) {
  input->QueuePointer(engine::PointerEvent::Kind::Down, objectName, pointerId);
  Step();
}

void GameHarness::PointerUp(const std::string& objectName, int pointerId) {
  input->QueuePointer(engine::PointerEvent::Kind::Up, objectName, pointerId);
  Step();
}

void GameHarness::KeyDown(engine::KeyCode key) { input->QueueKeyDown(key); }

void GameHarness::KeyUp(engine::KeyCode key) { input->QueueKeyUp(key); }

engine::GameObject* GameHarness::Find(const std::string& name) { return engine::GameObject::Find(name); }

}  // namespace game::test
