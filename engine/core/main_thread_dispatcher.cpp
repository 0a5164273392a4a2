#include "engine/core/main_thread_dispatcher.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/run_clock.h"

namespace engine {

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  static MainThreadDispatcher dispatcher;
  return dispatcher;
}

void MainThreadDispatcher::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex);
    queue.push_back({-std::numeric_limits<double>::infinity(), std::move(work)});
    queued.store(queue.size(), std::memory_order_release);
  }
  wake.notify_all();
}

void MainThreadDispatcher::PostAfter(double seconds, std::function<void()> work) {
  double due = RunClock::Instance().Now() + seconds;
  {
    std::lock_guard lock(mutex);
    queue.push_back({due, std::move(work)});
    queued.store(queue.size(), std::memory_order_release);
  }
  wake.notify_all();
}

int MainThreadDispatcher::Drain() {
  // Most frames find nothing queued: they take no lock. Whatever a thread posts after this read
  // runs in the next drain, as it would had it come during this one.
  if (queued.load(std::memory_order_acquire) == 0) return 0;
  std::vector<std::function<void()>> due;
  due.swap(running);  // the kept capacity; a drain run from inside work gets its own
  {
    std::lock_guard lock(mutex);
    const RunClock& clock = RunClock::Instance();
    size_t kept = 0;
    for (auto& item : queue) {
      if (clock.IsDue(item.due))
        due.push_back(std::move(item.work));
      else if (&queue[kept++] != &item)
        queue[kept - 1] = std::move(item);
    }
    queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(kept), queue.end());
    queued.store(queue.size(), std::memory_order_release);
  }
  for (auto& work : due) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("Main-thread work failed: ") + e.what());
    }
  }
  int ran = static_cast<int>(due.size());
  due.clear();
  running.swap(due);
  return ran;
}

bool MainThreadDispatcher::WaitForWork(std::chrono::milliseconds timeout) {
  const RunClock& clock = RunClock::Instance();
  std::unique_lock lock(mutex);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    auto next = deadline;
    for (auto& item : queue) {
      if (clock.IsDue(item.due)) return true;
      // A stepped clock moves only between frames: nothing else falls due while this waits.
      if (!clock.Stepped()) next = std::min(next, clock.WallTimeOf(item.due));
    }
    if (std::chrono::steady_clock::now() >= deadline) return false;
    wake.wait_until(lock, next);
  }
}

void MainThreadDispatcher::Clear() {
  std::lock_guard lock(mutex);
  queue.clear();
  queued.store(0, std::memory_order_release);
}

bool MainThreadDispatcher::Empty() const {
  std::lock_guard lock(mutex);
  return queue.empty();
}

}  // namespace engine
