/*
 * Simulates an analytics SDK with a delayed dependency check and an event log on disk. The check
 * sleeps on a worker thread, then Complete stores the result and runs the waiting continuations on
 * that same thread. A continuation added later gets a worker of its own. LogEvent works on the
 * caller's thread and appends one JSON line per event. Reset stops and joins the workers, after
 * which new ones can start.
 */
#include "sdk/analytics/analytics.h"

#include <condition_variable>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/own_file.h"
#include "engine/core/persistent_store.h"
#include "engine/core/settings.h"
#include "engine/core/shutdown_hooks.h"
#include "engine/platform/date_time.h"

namespace sdk {

namespace {

// Every worker thread of the SDK, joined by Reset and at exit.
struct Workers {
  engine::OutlivedByThreads outlived;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable finished;
  bool stopping = false;
  int running = 0;
  std::vector<std::thread> threads;

  ~Workers() { JoinAll(); }
  void Start(std::function<void()> work) {
    engine::ShutdownHooks::Add("analytics", &Analytics::Reset);
    std::lock_guard lock(mutex);
    if (stopping) return;  // a worker's continuation while JoinAll runs: nothing joins it later
    // Counted before the thread exists, so WaitIdle cannot see 0 between the start and the work.
    ++running;
    threads.emplace_back([this, work = std::move(work)] {
      // An exception leaving a thread function would terminate the process; caught here, it also
      // lets the count below go down.
      try {
        work();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("[analytics] worker failed: ") + e.what());
      }
      std::lock_guard done(mutex);
      --running;
      finished.notify_all();
    });
  }
  bool WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex);
    return finished.wait_for(lock, timeout, [this] { return running == 0; });
  }
  /// Sleeps up to `seconds`; false when told to stop.
  bool Sleep(double seconds) {
    std::unique_lock lock(mutex);
    // wait_for returns the stop flag, so a full sleep gives true and an interrupted one false.
    return !wake.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return stopping; });
  }
  void JoinAll() {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex);
      stopping = true;
      // Takes the threads out under the lock but joins them without it, because each worker needs
      // the mutex to lower the count. The local vector hides the counter of the same name.
      running.swap(threads);
    }
    wake.notify_all();
    for (auto& t : running) t.join();
    std::lock_guard lock(mutex);
    stopping = false;
  }
};

Workers& W() {
  static Workers workers;
  return workers;
}

std::mutex eventFileMutex;

std::string UtcIsoTime() {
  engine::DateTime now = engine::DateTime::UtcNow();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", now.Year(), now.Month(), now.Day(), now.Hour(),
                now.Minute(), now.Second());
  return text;
}

}  // namespace

void DependencyCheck::ContinueWith(Continuation continuation) {
  std::unique_lock lock(mutex);
  // Checked under the lock Complete uses to set it, so a continuation is either stored in time for
  // that call or sees the finished result; none is lost.
  if (!resolved) {
    continuations.push_back(std::move(continuation));
    return;
  }
  lock.unlock();
  // The captured pointer keeps the check alive until the continuation has run.
  W().Start([self = shared_from_this(), continuation = std::move(continuation)] { continuation(*self); });
}

bool DependencyCheck::IsFaulted() const {
  std::lock_guard lock(mutex);
  return faulted;
}

DependencyStatus DependencyCheck::Result() const {
  std::lock_guard lock(mutex);
  return status;
}

void DependencyCheck::Complete(bool isFaulted, DependencyStatus result) {
  std::vector<Continuation> pending;
  {
    std::lock_guard lock(mutex);
    resolved = true;
    faulted = isFaulted;
    status = std::move(result);
    // Swapped out so the continuations run unlocked; IsFaulted and Result take this mutex and
    // would deadlock otherwise.
    pending.swap(continuations);
  }
  for (auto& c : pending) {
    try {
      c(*this);
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("[analytics] continuation failed: ") + e.what());
    }
  }
}

std::shared_ptr<DependencyCheck> Analytics::CheckAndFixDependenciesAsync() {
  const engine::Settings& config = engine::Settings::Current();
  double delay = config.GetDouble("analytics.check_delay", 0.5);
  bool faults = config.GetBool("analytics.check_faults", false);
  std::string status = config.GetString("analytics.status", "Available");
  auto check = std::make_shared<DependencyCheck>();
  W().Start([check, delay, faults, status] {
    // When stopped during the delay the check stays unresolved, and its stored continuations do
    // not run.
    if (!W().Sleep(delay)) return;
    check->Complete(faults, DependencyStatus{status});
  });
  return check;
}

std::filesystem::path Analytics::EventLogPath() {
  std::string dir = engine::Settings::Current().GetString("data_dir");
  std::filesystem::path base = dir.empty() ? engine::PersistentStore::DefaultDataDir() : std::filesystem::path(dir);
  return base / "analytics.jsonl";
}

void Analytics::LogEvent(const std::string& eventName) {
  // dump() without an indent gives a single line and escapes line breaks in the name, so each
  // event stays on one line.
  std::string line = nlohmann::json{{"time", UtcIsoTime()}, {"name", eventName}}.dump();
  std::filesystem::path path = EventLogPath();
  // Held through the append so that events from several threads do not mix.
  std::lock_guard lock(eventFileMutex);
  std::error_code ignored;
  // The error can be ignored, as a missing folder makes the append fail and that is logged.
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::string problem = engine::AppendToOwnFile(path, line + '\n');
  if (!problem.empty()) engine::Log::Warning("[analytics] cannot write \"" + path.string() + "\": " + problem);
}

bool Analytics::WaitIdle(std::chrono::milliseconds timeout) { return W().WaitIdle(timeout); }

void Analytics::Reset() { W().JoinAll(); }

}  // namespace sdk
