#pragma once
// The analytics SDK as the game sees it, with a simulated service behind it: a dependency check
// that completes on a worker thread, and named events kept one JSON line each in the data
// directory's analytics.jsonl.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sdk {

/// The outcome of a dependency check; only "Available" means analytics works.
struct DependencyStatus {
  std::string name;
  bool IsAvailable() const { return name == "Available"; }
};

/// An asynchronous dependency check. Thread-safe.
class DependencyCheck : public std::enable_shared_from_this<DependencyCheck> {
 public:
  using Continuation = std::function<void(const DependencyCheck& check)>;

  /// Runs `continuation` once the check has completed, on the SDK's worker thread (queued
  /// there when it has completed already).
  void ContinueWith(Continuation continuation);
  /// True when the check ended in a failure instead of a status.
  bool IsFaulted() const;
  /// The status; meaningful once completed and not faulted.
  DependencyStatus Result() const;

  /// Completion, called by the SDK's worker thread: stores the outcome and runs the continuations.
  void Complete(bool faulted, DependencyStatus status);

 private:
  mutable std::mutex mutex;
  bool resolved = false;  // the outcome is stored
  bool faulted = false;
  DependencyStatus status;
  std::vector<Continuation> continuations;
};

/// Settings: "analytics.check_delay" (seconds, default 0.5), "analytics.status" (default
/// "Available"; any other text is the name of the problem), "analytics.check_faults" (default
/// false: the check ends in a failure). Events go to "data_dir" (else the store's default
/// directory) / analytics.jsonl.
struct Analytics {
  /// Starts a dependency check on the worker thread; it completes after the delay setting of
  /// the run's clock.
  static std::shared_ptr<DependencyCheck> CheckAndFixDependenciesAsync();
  /// Appends {"time": UTC ISO 8601, "name": eventName} as one line. Any thread.
  static void LogEvent(const std::string& eventName);
  /// Where LogEvent writes.
  static std::filesystem::path EventLogPath();
  /// Blocks until the worker thread has nothing queued or running (each continuation has
  /// returned) or the timeout passes; returns whether it went idle (for tests).
  static bool WaitIdle(std::chrono::milliseconds timeout);
  /// Drops the worker thread's queued work, stops and joins it (between tests, and at exit).
  static void Reset();
};

}  // namespace sdk
