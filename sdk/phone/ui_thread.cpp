/*
 * Runs posted work in order on one thread that the first Post starts. A single Loop holds the
 * state: its mutex guards the queue and both flags, wake tells the thread of new work or a stop,
 * and idle tells WaitIdle that the last item has finished.
 */
#include "sdk/phone/ui_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/shutdown_hooks.h"

namespace sdk {
namespace {

struct Loop {
  engine::OutlivedByThreads outlived;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<std::function<void()>> queue;
  std::thread thread;
  bool running = false;  // an item is executing
  bool stopping = false;

  ~Loop() { Stop(); }

  void Run() {
    std::unique_lock lock(mutex);
    while (true) {
      wake.wait(lock, [this] { return stopping || !queue.empty(); });
      // Tested before the queue is touched, so a stop wins over waiting work.
      if (stopping) return;
      auto work = std::move(queue.front());
      queue.pop_front();
      running = true;
      // Work runs unlocked so that it can call Post itself. Meanwhile running keeps WaitIdle from
      // taking an emptied queue for an idle thread.
      lock.unlock();
      try {
        work();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("[phone] UI thread work failed: ") + e.what());
      }
      lock.lock();
      running = false;
      if (queue.empty()) idle.notify_all();
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      queue.clear();
    }
    wake.notify_all();
    // Joined without the lock, since Run needs the mutex to wake up and return.
    if (thread.joinable()) thread.join();
    std::lock_guard lock(mutex);
    // Cleared so that a thread started by a later Post does not quit at once.
    stopping = false;
    running = false;
    idle.notify_all();
  }
};

Loop& L() {
  static Loop loop;
  return loop;
}

}  // namespace

void UiThread::Post(std::function<void()> work) {
  Loop& l = L();
  {
    std::lock_guard lock(l.mutex);
    l.queue.push_back(std::move(work));
    if (!l.thread.joinable()) {
      l.thread = std::thread([&l] { l.Run(); });
      engine::ShutdownHooks::Add("phone UI thread", &UiThread::Reset);
    }
  }
  l.wake.notify_all();
}

bool UiThread::WaitIdle(std::chrono::milliseconds timeout) {
  Loop& l = L();
  std::unique_lock lock(l.mutex);
  return l.idle.wait_for(lock, timeout, [&l] { return l.queue.empty() && !l.running; });
}

void UiThread::Reset() { L().Stop(); }

}  // namespace sdk
