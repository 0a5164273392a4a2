/*
 * Simulates a rewarded-ad SDK whose callbacks arrive on a single worker thread. Initialize, Load
 * and a rewarded close each post a job with a delay, and Run executes the jobs by due time. Show
 * opens the overlay on the main thread, and its close handler passes the reward back through the
 * worker. The mutex covers the job list and the stop flag, while the request records and the
 * overlay reference stay with the main thread.
 */
#include "sdk/admob/mobile_ads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/settings.h"
#include "engine/core/shutdown_hooks.h"
#include "sdk/ads/rewarded_overlay.h"

namespace sdk {

namespace {

using Clock = std::chrono::steady_clock;

/// The SDK's own thread: runs each job when it is due, in order of due time.
struct Worker {
  engine::OutlivedByThreads outlived;
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
  bool stopping = false;
  std::deque<std::pair<Clock::time_point, std::function<void()>>> jobs;
  // Main thread only.
  std::vector<std::string> loads;
  int initializeCount = 0;
  engine::Ref<RewardedOverlay> overlay;

  ~Worker() { Stop(); }

  void Post(double seconds, std::function<void()> job) {
    std::lock_guard lock(mutex);
    // The thread starts with the first job and again with the first one after a Reset, which left
    // the stop flag set.
    if (!thread.joinable()) {
      stopping = false;
      thread = std::thread([this] { Run(); });
      engine::ShutdownHooks::Add("admob", &MobileAds::Reset);
    }
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    // Keeps the list sorted: with jobs due at 1 and 3 seconds, one due at 2 goes between them.
    // Equal times keep their posting order, because only a strictly later job is passed over.
    auto at = std::find_if(jobs.begin(), jobs.end(), [&](auto& j) { return j.first > due; });
    jobs.insert(at, {due, std::move(job)});
    wake.notify_all();
  }

  void Run() {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (jobs.empty()) {
        wake.wait(lock);
        continue;
      }
      // The stop flag is tested first, since Stop empties the list and front() must not be called
      // on an empty one.
      if (wake.wait_until(lock, jobs.front().first, [&] { return stopping || Clock::now() >= jobs.front().first; })) {
        if (stopping) return;
        auto job = std::move(jobs.front().second);
        jobs.pop_front();
        // The job runs unlocked, because a callback may itself post a job and the mutex is not
        // recursive.
        lock.unlock();
        job();
        lock.lock();
      }
    }
  }

  void Stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      // Jobs not yet started are dropped, so their callbacks never run; one already running is
      // waited for by the join below.
      jobs.clear();
    }
    wake.notify_all();
    if (thread.joinable()) thread.join();
  }
};

Worker& W() {
  static Worker worker;
  return worker;
}

const engine::Settings& Config() { return engine::Settings::Current(); }

}  // namespace

void MobileAds::Initialize(std::function<void(InitializationStatus)> callback) {
  ++W().initializeCount;
  W().Post(Config().GetDouble("admob.init_delay", 0.5), [callback = std::move(callback)] {
    if (callback) callback(InitializationStatus{});
  });
}

void RewardedAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
  W().loads.push_back(adUnitId);
  // Read at the call and captured, so a change of the setting during the delay does not affect
  // this load.
  std::string fill = Config().GetString("admob.fill", "fill");
  W().Post(Config().GetDouble("admob.load_delay", 1.0), [adUnitId, fill, callback = std::move(callback)] {
    if (!callback) return;
    if (fill == "fill") {
      auto ad = std::make_shared<RewardedAd>();
      ad->unitId = adUnitId;
      callback(ad, std::nullopt);
    } else if (fill == "null") {
      callback(nullptr, std::nullopt);
    } else {
      callback(nullptr, LoadAdError{fill});
    }
  });
}

bool RewardedAd::CanShowAd() const { return !shown; }

void RewardedAd::Show(std::function<void(Reward)> userRewardEarnedCallback) {
  if (shown) return;
  // Set before opening, so a second Show of the same advertisement does nothing.
  shown = true;
  const engine::Settings& config = Config();
  W().overlay = RewardedOverlay::Open(
      "AdMob", "Advertisement (" + unitId + ")", static_cast<float>(config.GetDouble("admob.ad_seconds", 5)),
      config.GetBool("headless", false), config.GetBool("admob.headless_rewarded", true),
      [callback = std::move(userRewardEarnedCallback)](bool rewarded) {
        engine::Log::Info(std::string("[admob] ad closed, ") + (rewarded ? "rewarded" : "not rewarded"));
        // A delay of 0 moves the callback from the closing thread to the worker, ahead of jobs due
        // later.
        if (rewarded && callback) W().Post(0, [callback] { callback(Reward{}); });
      });
}

std::vector<std::string> MobileAds::LoadRequests() { return W().loads; }
int MobileAds::InitializeCount() { return W().initializeCount; }
bool MobileAds::IsShowing() { return static_cast<bool>(W().overlay); }

void MobileAds::Reset() {
  W().Stop();
  W().loads.clear();
  W().initializeCount = 0;
  W().overlay.Reset();
}

}  // namespace sdk
