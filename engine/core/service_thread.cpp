/*
 * Runs posted jobs one at a time on a thread that starts with the first of them. Posting computes
 * a due time, and Queue inserts the job in order and wakes Loop. On a running clock Loop sleeps
 * until the front job is due; on a stepped one it waits for RunFront to release a single job. The
 * mutex guards the queue and the flags, but is not held while a job runs.
 */
#include "engine/core/service_thread.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/run_clock.h"

namespace engine {

ServiceThread::ServiceThread(std::string serviceName) : name(std::move(serviceName)) {
  RunClock::Instance().Register(this);
}

ServiceThread::~ServiceThread() {
  Stop();
  RunClock::Instance().Unregister(this);
}

void ServiceThread::Post(double delaySeconds, std::function<void()> job) {
  Queue(RunClock::Instance().Now() + delaySeconds, std::move(job));
}

void ServiceThread::PostInTurn(double delaySeconds, std::function<void()> job) {
  double now = RunClock::Instance().Now();
  double after;
  {
    std::lock_guard lock(mutex);
    // With now at 10, the last job due at 12 and a delay of 1, the new job is due at 13; had the
    // last been due at 8, it would be 11.
    after = std::max(now, lastDue);
  }
  Queue(after + delaySeconds, std::move(job));
}

void ServiceThread::Queue(double due, std::function<void()> job) {
  uint64_t order = RunClock::Instance().NextOrder();
  {
    std::lock_guard lock(mutex);
    if (!thread.joinable()) {
      stopping = false;
      thread = std::thread([this] { Loop(); });
    }
    // Inserting before the first strictly later job keeps jobs with equal due times in posting
    // order.
    auto at = std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) { return j.due > due; });
    jobs.insert(at, Job{due, order, std::move(job)});
    lastDue = std::max(lastDue, due);
  }
  wake.notify_all();
}

void ServiceThread::Loop() {
  RunClock& clock = RunClock::Instance();
  std::unique_lock lock(mutex);
  while (!stopping) {
    if (jobs.empty()) {
      wake.wait(lock);
      continue;
    }
    if (clock.Stepped()) {
      if (!released) {
        wake.wait(lock);
        continue;
      }
      released = false;
    } else if (!clock.IsDue(jobs.front().due)) {
      // The wait can end early, for an earlier job, a clock change or Stop, so the loop checks
      // everything again.
      wake.wait_until(lock, clock.WallTimeOf(jobs.front().due));
      continue;
    }
    std::function<void()> job = std::move(jobs.front().run);
    jobs.pop_front();
    running = true;
    // Unlocked so that the job can post to this same thread; `running` keeps WaitIdle from
    // reporting idle meanwhile.
    lock.unlock();
    try {
      job();
    } catch (const std::exception& e) {
      Log::Error("[" + name + "] work failed: " + e.what());
    }
    job = nullptr;  // what the job holds goes on its own thread, before it counts as done
    lock.lock();
    running = false;
    ++finished;
    done.notify_all();
  }
}

bool ServiceThread::FrontDue(double limit, double& due, uint64_t& order) {
  std::lock_guard lock(mutex);
  // A job already released but not yet picked up must not be offered twice.
  if (jobs.empty() || running || released || jobs.front().due > limit) return false;
  due = jobs.front().due;
  order = jobs.front().order;
  return true;
}

bool ServiceThread::RunFront(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  uint64_t target = finished + 1;
  released = true;
  wake.notify_all();
  return done.wait_for(lock, timeout, [&] { return finished >= target || stopping; });
}

void ServiceThread::Wake() {
  std::lock_guard lock(mutex);
  wake.notify_all();
}

bool ServiceThread::WaitIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex);
  return done.wait_for(lock, timeout, [&] { return jobs.empty() && !running; });
}

void ServiceThread::Stop() {
  {
    std::lock_guard lock(mutex);
    stopping = true;
    // Queued jobs are dropped, but one already running is waited for by the join.
    jobs.clear();
  }
  wake.notify_all();
  if (thread.joinable()) thread.join();
  std::lock_guard lock(mutex);
  stopping = false;
  released = false;
  running = false;
  // Otherwise PostInTurn would line up new jobs behind the dropped ones.
  lastDue = 0;
  done.notify_all();
}

}  // namespace engine
