#pragma once
// Hands work from any thread to the main thread, which runs it inside the frame loop.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadDispatcher {
 public:
  /// The process-wide dispatcher that the frame loop drains.
  static MainThreadDispatcher& Instance();

  /// Queues `work` for the main thread. Callable from any thread.
  void Post(std::function<void()> work);
  /// Queues `work` to run once `seconds` of the run's time (RunClock) have passed. Any thread.
  void PostAfter(double seconds, std::function<void()> work);
  /// Runs every queued item that is due, in the order posted (main thread). Items posted while
  /// draining run in the next drain. Returns how many ran.
  int Drain();
  /// Blocks up to `timeout` of wall time until something is due (for tests and idle loops).
  bool WaitForWork(std::chrono::milliseconds timeout);
  /// Drops everything queued (between tests).
  void Clear();
  bool Empty() const;

 private:
  struct Item {
    double due;  // on the run's clock
    std::function<void()> work;
  };
  mutable std::mutex mutex;
  std::condition_variable wake;
  std::vector<Item> queue;
  std::atomic<size_t> queued{0};  // queue.size(), readable without the lock
  std::vector<std::function<void()>> running;  // scratch of Drain, kept for its capacity
};

}  // namespace engine
