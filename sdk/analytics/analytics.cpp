/*
 * Completes dependency checks on a worker thread and appends named events to a file on the
 * caller's own thread. A check is created unresolved and its Complete is posted with a delay.
 * Continuations added before that wait in the check and run inside Complete; later ones are posted
 * to the same worker. The check's mutex guards its outcome and waiting list, while a separate
 * mutex guards the event file.
 */
#include "sdk/analytics/analytics.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/own_file.h"
#include "engine/core/persistent_store.h"
#include "engine/core/service_thread.h"
#include "engine/core/settings.h"
#include "engine/core/shutdown_hooks.h"
#include "engine/platform/date_time.h"

namespace sdk {

namespace {

// The SDK's worker thread: the dependency checks and their continuations run on it.
struct Workers {
  engine::OutlivedByThreads outlived;
  engine::ServiceThread thread{"analytics"};

  void Post(double seconds, std::function<void()> work) {
    engine::ShutdownHooks::Add("analytics", &Analytics::Reset);
    thread.Post(seconds, std::move(work));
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
  // Testing and queuing under one lock means Complete either finds this continuation in the list
  // or has already set resolved, so none is lost between the two.
  if (!resolved) {
    continuations.push_back(std::move(continuation));
    return;
  }
  lock.unlock();
  // The captured shared pointer keeps the check alive until the continuation has run. The check
  // must already be owned by a shared_ptr, or shared_from_this throws.
  W().Post(0, [self = shared_from_this(), continuation = std::move(continuation)] { continuation(*self); });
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
    // Taking the list out lets the continuations run without the lock; they call IsFaulted and
    // Result, which lock this same non-recursive mutex.
    pending.swap(continuations);
  }
  for (auto& c : pending) {
    // Caught per continuation, so one that throws does not keep the rest from running.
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
  // The outcome is captured now, so changing the settings during the delay does not alter this
  // check.
  W().Post(delay, [check, faults, status] { check->Complete(faults, DependencyStatus{status}); });
  return check;
}

std::filesystem::path Analytics::EventLogPath() {
  std::string dir = engine::Settings::Current().GetString("data_dir");
  std::filesystem::path base = dir.empty() ? engine::PersistentStore::DefaultDataDir() : std::filesystem::path(dir);
  return base / "analytics.jsonl";
}

void Analytics::LogEvent(const std::string& eventName) {
  // dump escapes line breaks inside the name, which keeps an event on one line.
  std::string line = nlohmann::json{{"time", UtcIsoTime()}, {"name", eventName}}.dump();
  std::filesystem::path path = EventLogPath();
  std::lock_guard lock(eventFileMutex);
  // A directory that cannot be created is not reported here; the append that follows reports its
  // own problem.
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::string problem = engine::AppendToOwnFile(path, line + '\n');
  if (!problem.empty()) engine::Log::Warning("[analytics] cannot write \"" + path.string() + "\": " + problem);
}

bool Analytics::WaitIdle(std::chrono::milliseconds timeout) { return W().thread.WaitIdle(timeout); }

void Analytics::Reset() { W().thread.Stop(); }

}  // namespace sdk
