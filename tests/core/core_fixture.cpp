/*
 * Records the hook calls of test components in one list shared by the whole process, and gives
 * every test an engine of its own. A Probe's hooks go through Run, which notes the line before it
 * calls the test's callback, so whatever the callback sets off is journaled after its cause.
 * Because the list outlives each test, the fixture empties it before building the engine.
 */
#include "tests/core/core_fixture.h"

#include <atomic>

#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/run_clock.h"

namespace engine::test {

std::vector<std::string>& Journal::Lines() {
  static std::vector<std::string> lines;
  return lines;
}

void Journal::Note(std::string line) { Lines().push_back(std::move(line)); }

std::vector<std::string> Journal::Only(const std::string& hook) {
  std::vector<std::string> out;
  // The dot is part of the match: "Update" takes "A.Update" but leaves out "A.LateUpdate".
  for (auto& line : Lines())
    if (line.size() > hook.size() && line.ends_with("." + hook)) out.push_back(line);
  return out;
}

void Probe::Ping() {
  ++pings;
  Journal::Note(Label() + ".Ping");
}

void Probe::Fail() { throw std::runtime_error("ping failed"); }

void Probe::Run(const char* hook, const std::function<void(Probe&)>& callback) {
  bool fixed = std::string_view(hook) == "FixedUpdate";
  // Only the journal line is held back for fixed steps; the callback below still runs.
  if (!fixed || journalFixed) Journal::Note(Label() + "." + hook);
  if (callback) callback(*this);
}

namespace {
std::atomic<double> manualWallSeconds{0};
double ManualWallSeconds() { return manualWallSeconds.load(); }
}  // namespace

ManualWallClock::ManualWallClock(double seconds) {
  // Set before the source is installed, so the clock can't read a value left by an earlier test.
  Set(seconds);
  RunClock::Instance().SetWallSource(&ManualWallSeconds);
}

ManualWallClock::~ManualWallClock() { RunClock::Instance().SetWallSource(nullptr); }

void ManualWallClock::Set(double seconds) { manualWallSeconds.store(seconds); }

void RegisterTestComponents() {
  ComponentRegistry::Register<Probe>("Probe");
  ComponentRegistry::Register<FieldHolder>("FieldHolder");
}

CoreTest::CoreTest() {
  Log::SetStderr(false);
  RegisterTestComponents();
  Journal::Lines().clear();
  MainThreadDispatcher::Instance().Clear();
  engine = std::make_unique<Engine>(Options());
}

CoreTest::~CoreTest() {
  // Destroying the engine still runs OnDestroy callbacks, so the dispatcher is cleared after it.
  engine.reset();
  MainThreadDispatcher::Instance().Clear();
}

EngineOptions CoreTest::Options() {
  EngineOptions options;
  options.assetRoots = {TRAPSTAGE_TEST_DATA_DIR "/assets"};
  return options;
}

void CoreTest::Step(int frames, float dt) {
  for (int i = 0; i < frames; ++i) engine->Frame(dt);
}

Probe* CoreTest::MakeProbe(const std::string& objectName) { return GameObject::Create(objectName)->AddComponent<Probe>(); }

}  // namespace engine::test
