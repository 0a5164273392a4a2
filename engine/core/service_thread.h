#pragma once
// A simulated service's own thread: runs posted jobs one at a time, each once its due time on the
// run's clock has come. With a stepped clock the thread runs a job only when the frame loop
// releases it (RunClock::Advance), so what the service does lands at the same frame on any
// machine.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class ServiceThread {
 public:
  /// `name` names the service in error lines ("[NAME] work failed: ...").
  explicit ServiceThread(std::string name);
  ~ServiceThread();
  ServiceThread(const ServiceThread&) = delete;
  ServiceThread& operator=(const ServiceThread&) = delete;

  /// Runs `job` on this thread once `delaySeconds` of the run's time have passed. Any thread;
  /// the thread starts with the first job.
  void Post(double delaySeconds, std::function<void()> job);
  /// Runs `job` `delaySeconds` after the last job queued so far is due (or after now, when that
  /// is later): each job waits its delay once the ones before it have run.
  void PostInTurn(double delaySeconds, std::function<void()> job);
  /// Blocks up to `timeout` until nothing is queued or running; returns whether it went idle.
  bool WaitIdle(std::chrono::milliseconds timeout);
  /// Drops the queued jobs, then stops and joins the thread; the next Post starts a new one.
  void Stop();
  const std::string& Name() const { return name; }

 private:
  friend class RunClock;
  struct Job {
    double due;
    uint64_t order;
    std::function<void()> run;
  };
  void Queue(double due, std::function<void()> job);
  void Loop();
  /// Stepped clock: whether the first job is due by `limit` and may run (nothing is running).
  bool FrontDue(double limit, double& due, uint64_t& order);
  /// Stepped clock: lets the first job run and waits up to `timeout` for it to end.
  bool RunFront(std::chrono::milliseconds timeout);
  /// Main thread wakes the loop after a change of the clock's mode.
  void Wake();

  const std::string name;
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable done;
  std::deque<Job> jobs;  // by due time, then posting order
  std::thread thread;
  double lastDue = 0;
  uint64_t finished = 0;
  bool released = false;
  bool running = false;
  bool stopping = false;
};

}  // namespace engine
