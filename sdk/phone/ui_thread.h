#pragma once
// The phone's UI thread: one real thread that runs posted work in order (with a stepped run's
// clock, at the start of the next frame).

#include <chrono>
#include <functional>

namespace sdk {

/// Process-wide UI thread, started by the first Post. Work that throws is logged at error level
/// and the thread goes on. Callable from any thread.
struct UiThread {
  /// Queues `work` for the UI thread.
  static void Post(std::function<void()> work);
  /// Blocks until the queue is empty and nothing runs, or the timeout passes; returns whether it
  /// went idle (for tests and shutdown).
  static bool WaitIdle(std::chrono::milliseconds timeout);
  /// Drops queued work, stops and joins the thread; the next Post starts a new one.
  static void Reset();
};

}  // namespace sdk
