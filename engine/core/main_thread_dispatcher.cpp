/*
 * Keeps closures in one mutex-guarded list, each stamped with the time it falls due. Posting
 * appends and wakes waiters, and `Drain` takes out the due items and runs them on the calling
 * thread.
 */
#include "engine/core/main_thread_dispatcher.h"

#include "engine/core/log.h"

namespace engine {

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  static MainThreadDispatcher dispatcher;
  return dispatcher;
}

void MainThreadDispatcher::Post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex);
    queue.push_back({Clock::now(), std::move(work)});
  }
  wake.notify_all();
}

void MainThreadDispatcher::PostAfter(double seconds, std::function<void()> work) {
  auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  {
    std::lock_guard lock(mutex);
    queue.push_back({due, std::move(work)});
  }
  wake.notify_all();
}

// Due work is moved out under the lock but run after its release, so a callback can post more
// without deadlocking. The returned count includes callbacks that threw.
int MainThreadDispatcher::Drain() {
  std::vector<std::function<void()>> due;
  {
    std::lock_guard lock(mutex);
    auto now = Clock::now();
    std::vector<Item> later;
    for (auto& item : queue) {
      if (item.due <= now)
        due.push_back(std::move(item.work));
      else
        later.push_back(std::move(item));
    }
    queue.swap(later);
  }
  for (auto& work : due) {
    try {
      work();
    } catch (const std::exception& e) {
      Log::Error(std::string("Main-thread work failed: ") + e.what());
    }
  }
  return static_cast<int>(due.size());
}

bool MainThreadDispatcher::WaitForWork(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  auto deadline = Clock::now() + timeout;
  while (true) {
    auto now = Clock::now();
    auto next = deadline;
    for (auto& item : queue) {
      // Checked before the deadline, so a zero timeout still reports work already due.
      if (item.due <= now) return true;
      if (item.due < next) next = item.due;
    }
    if (now >= deadline) return false;
    // Sleeps to the earlier of the deadline and next due time; spurious wakes just rescan.
    wake.wait_until(lock, next);
  }
}

void MainThreadDispatcher::Clear() {
  std::lock_guard lock(mutex);
  queue.clear();
}

bool MainThreadDispatcher::Empty() const {
  std::lock_guard lock(mutex);
  return queue.empty();
}

}  // namespace engine
