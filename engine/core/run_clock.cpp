/*
 * Keeps the run's time in two modes: wall mode works it out on each call, stepped mode returns a
 * stored value that Advance moves. Changing the mode or the wall source wakes the registered
 * service threads. In a stepped run Advance asks NextDue for the earliest job, sets the clock to
 * its due time, has its thread run it, and repeats until nothing more is due in the frame.
 */
#include "engine/core/run_clock.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/service_thread.h"

namespace engine {

namespace {
const auto processStart = std::chrono::steady_clock::now();

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}
}  // namespace

RunClock& RunClock::Instance() {
  static RunClock clock;
  return clock;
}

void RunClock::UseWallClock() {
  stepped.store(false, std::memory_order_release);
  WakeAll();
}

void RunClock::SetWallSource(WallSource source) {
  wallSource.store(source, std::memory_order_release);
  WakeAll();
}

// The zero is stored before the mode flag is released, so a thread that sees the stepped mode
// cannot still read the time of an earlier stepped run.
void RunClock::UseSteppedClock() {
  frameTime = 0;
  now.store(0, std::memory_order_release);
  stepped.store(true, std::memory_order_release);
  WakeAll();
}

double RunClock::Now() const {
  if (Stepped()) return now.load(std::memory_order_acquire);
  WallSource source = wallSource.load(std::memory_order_acquire);
  return source ? source() : WallSeconds();
}

std::chrono::steady_clock::time_point RunClock::WallTimeOf(double seconds) const {
  // Only the distance to Now() is carried over: with the run at 10 s, asking for 12.5 gives the
  // steady clock's present plus 2.5 s, and a time already past gives a moment already past.
  return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<double>(seconds - Now()));
}

void RunClock::Advance(double seconds) {
  if (!Stepped()) return;
  double target = frameTime + seconds;
  double due = 0;
  // The search starts afresh after each job, because a job may post more work that falls due
  // within this same frame.
  while (ServiceThread* thread = NextDue(target, due)) {
    // The job sees the time it was due at; what it schedules from there keeps exact delays.
    now.store(std::max(due, now.load(std::memory_order_relaxed)), std::memory_order_release);
    if (!thread->RunFront(jobTimeout))
      Log::Error("[clock] the " + thread->Name() + " thread did not finish its work within " +
                 std::to_string(jobTimeout.count()) + " ms; the run goes on without waiting for it");
  }
  // A job taken within the tolerance may have left the clock slightly past the target, so the
  // frame's own sum is stored and frame lengths add up exactly as given.
  frameTime = target;
  now.store(target, std::memory_order_release);
}

void RunClock::Register(ServiceThread* thread) {
  std::lock_guard lock(registryMutex);
  threads.push_back(thread);
}

void RunClock::Unregister(ServiceThread* thread) {
  std::lock_guard lock(registryMutex);
  std::erase(threads, thread);
}

void RunClock::WakeAll() {
  std::lock_guard lock(registryMutex);
  for (ServiceThread* t : threads) t->Wake();
}

ServiceThread* RunClock::NextDue(double limit, double& due) {
  std::lock_guard lock(registryMutex);
  ServiceThread* best = nullptr;
  uint64_t bestOrder = 0;
  for (ServiceThread* t : threads) {
    double d = 0;
    uint64_t o = 0;
    if (!t->FrontDue(limit + kDueTolerance, d, o)) continue;
    // Of two jobs due at 1.5 with orders 7 and 4, the one with order 4 wins, whichever thread
    // registered first.
    if (!best || d < due || (d == due && o < bestOrder)) {
      best = t;
      due = d;
      bestOrder = o;
    }
  }
  return best;
}

}  // namespace engine
