#pragma once
// The run's clock: what "real time" is for the game (realtimeSinceStartup, real-time waits) and
// for every simulated service. In a window paced to the display, and in a networked run, it is
// the wall clock. In a run of fixed frames it advances by exactly one frame's time per frame, and
// the work of the service threads that falls due by then runs before the frame goes on, one job
// at a time, in order of due time and then of posting; so such a run plays the same on any
// machine at any load.

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class ServiceThread;

class RunClock {
 public:
  /// Due times within this of the clock count as reached: frame lengths are float decimals
  /// (0.02f is not 0.02), and their rounding must not push a wait into the next frame.
  static constexpr double kDueTolerance = 1e-4;

  /// The process-wide clock (the simulated services are process-wide too).
  static RunClock& Instance();

  /// Wall clock: seconds since the process started.
  void UseWallClock();
  /// Where the wall clock reads its seconds: the steady clock unless a test puts its own in
  /// (null puts the steady clock back). Service threads sleeping toward a due time recheck it at
  /// the latest when the steady clock has moved by what was left.
  using WallSource = double (*)();
  void SetWallSource(WallSource source);
  /// Stepped clock: starts at 0 and moves only by Advance.
  void UseSteppedClock();
  bool Stepped() const { return stepped.load(std::memory_order_acquire); }

  /// Seconds of the run. Stepped, while a service job runs, it reads that job's due time.
  double Now() const;
  bool IsDue(double due) const { return due <= Now() + kDueTolerance; }
  /// The steady-clock moment at which the run's clock should read `seconds` (wall clock only).
  std::chrono::steady_clock::time_point WallTimeOf(double seconds) const;

  /// Start of a frame of `seconds` (main thread). Stepped: moves the clock on and runs the
  /// service work due by then. Wall clock: nothing.
  void Advance(double seconds);

  /// How long Advance waits for one service job before it logs an error and goes on.
  void SetJobTimeout(std::chrono::milliseconds timeout) { jobTimeout = timeout; }

 private:
  friend class ServiceThread;
  RunClock() = default;
  void Register(ServiceThread* thread);
  void Unregister(ServiceThread* thread);
  void WakeAll();
  /// The service thread whose queued job is due first by `limit`, or nullptr.
  ServiceThread* NextDue(double limit, double& due);
  /// Posting order shared by every service thread, so equal due times keep it across threads.
  uint64_t NextOrder() { return order.fetch_add(1, std::memory_order_relaxed); }

  std::atomic<bool> stepped{false};
  std::atomic<WallSource> wallSource{nullptr};
  std::atomic<double> now{0};  // stepped clock only
  double frameTime = 0;        // stepped: the time the current frame reached
  std::atomic<uint64_t> order{0};
  std::chrono::milliseconds jobTimeout{10000};
  std::mutex registryMutex;
  std::vector<ServiceThread*> threads;
};

}  // namespace engine
