/*
 * Simulates a rewarded-ad SDK whose callbacks run directly on its worker thread. Initialize and
 * Load each post a delayed job there, and Show opens an overlay on the main thread, then sends an
 * earned reward back to the worker. Nothing is handed to the main thread, so a callback that
 * touches game state has to arrange that itself.
 */
#include "sdk/admob/mobile_ads.h"

#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/service_thread.h"
#include "engine/core/settings.h"
#include "engine/core/shutdown_hooks.h"
#include "sdk/ads/rewarded_overlay.h"

namespace sdk {

namespace {

/// The SDK's own thread, and what the main thread keeps of the SDK.
struct Worker {
  engine::OutlivedByThreads outlived;
  engine::ServiceThread thread{"admob"};
  // Main thread only.
  std::vector<std::string> loads;
  int initializeCount = 0;
  engine::Ref<RewardedOverlay> overlay;

  // Every job passes through here, so the shutdown hook is registered before the thread is given
  // work.
  void Post(double seconds, std::function<void()> job) {
    engine::ShutdownHooks::Add("admob", &MobileAds::Reset);
    thread.Post(seconds, std::move(job));
  }
  void Stop() { thread.Stop(); }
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
  // Read at the call and captured, so changing the setting during the delay does not affect this
  // load.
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
      // With the setting at "no fill", the callback gets a null advertisement and an error whose
      // message is "no fill".
      callback(nullptr, LoadAdError{fill});
    }
  });
}

bool RewardedAd::CanShowAd() const { return !shown; }

void RewardedAd::Show(std::function<void(Reward)> userRewardEarnedCallback) {
  // A repeated Show is ignored and its callback dropped, so one load can earn at most one reward.
  if (shown) return;
  shown = true;
  const engine::Settings& config = Config();
  W().overlay = RewardedOverlay::Open(
      "AdMob", static_cast<float>(config.GetDouble("admob.ad_seconds", 5)),
      config.GetBool("headless", false), config.GetBool("admob.headless_rewarded", true),
      [callback = std::move(userRewardEarnedCallback)](bool rewarded) {
        engine::Log::Info(std::string("[admob] ad closed, ") + (rewarded ? "rewarded" : "not rewarded"));
        // The overlay reports its end on the main thread; posting with no delay moves the reward
        // callback to the worker. An advertisement skipped with 3 seconds left is not rewarded and
        // posts nothing.
        if (rewarded && callback) W().Post(0, [callback] { callback(Reward{}); });
      });
}

std::vector<std::string> MobileAds::LoadRequests() { return W().loads; }
int MobileAds::InitializeCount() { return W().initializeCount; }
// Closing does not clear the reference; it reads as empty once the overlay's object has been
// destroyed.
bool MobileAds::IsShowing() { return static_cast<bool>(W().overlay); }

void MobileAds::Reset() {
  // Stopped first, so that no callback from the earlier run arrives after the records start over.
  W().Stop();
  W().loads.clear();
  W().initializeCount = 0;
  W().overlay.Reset();
}

}  // namespace sdk
