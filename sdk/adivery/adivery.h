#pragma once
// The rewarded-video SDK of the Iranian ad network, as the game sees it, with a simulated
// network behind it. Loading answers on the SDK's own thread after a delay; every notification
// is queued and delivered on the main thread by engine::MainThreadDispatcher.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

/// What an ad-closed notification carries.
struct AdiveryReward {
  std::string placementId;
  bool isRewarded = false;
};

/// What an error notification carries.
struct AdiveryError {
  std::string placementId;
  std::string reason;
};

/// Three notification lists; every attached handler is called, in the order attached, for each
/// notification of its kind. Handlers run on the main thread. Main thread only.
class AdiveryListener {
 public:
  using LoadedHandler = std::function<void(AdiveryListener& caller, const std::string& placementId)>;
  using ClosedHandler = std::function<void(AdiveryListener& caller, const AdiveryReward& reward)>;
  using ErrorHandler = std::function<void(AdiveryListener& caller, const AdiveryError& args)>;

  void AddRewardedAdLoaded(LoadedHandler handler) { loaded.push_back(std::move(handler)); }
  void AddRewardedAdClosed(ClosedHandler handler) { closed.push_back(std::move(handler)); }
  void AddError(ErrorHandler handler) { errors.push_back(std::move(handler)); }

  /// Delivery, called by the SDK on the main thread. A throwing handler stops the rest of that
  /// notification; the exception reaches the dispatcher's caller (the engine's error boundary).
  void NotifyLoaded(const std::string& placementId);
  void NotifyClosed(const AdiveryReward& reward);
  void NotifyError(const AdiveryError& args);

 private:
  std::vector<LoadedHandler> loaded;
  std::vector<ClosedHandler> closed;
  std::vector<ErrorHandler> errors;
};

/// The SDK's entry points. Call them on the main thread; Configure first.
///
/// Settings read at each call:
///   "adivery.load_delay" (seconds, default 1.5) between a prepare and its answer;
///   "adivery.fill" (default "fill"): "fill" answers with ad-loaded, any other text is the
///     reason of an error notification ("no fill", "network error", ...);
///   "adivery.ad_seconds" (default 5) the advertisement's countdown;
///   "headless" (default false; headless runs set it): no one watches, so the advertisement
///     closes itself at the end of its countdown with the outcome "adivery.headless_rewarded"
///     (default true).
struct Adivery {
  /// Sets the SDK up for `appId`. Later calls are ignored.
  static void Configure(const std::string& appId);
  /// Delivers notifications to `listener` from now on. The SDK keeps it alive.
  static void AddListener(std::shared_ptr<AdiveryListener> listener);
  /// Starts loading an advertisement for `placementId`; ad-loaded or error follows. Without
  /// Configure the error "not configured" follows at once (still through the queue).
  static void PrepareRewardedAd(const std::string& placementId);
  /// Shows the loaded advertisement of `placementId` as a full-screen overlay; ad-closed follows
  /// when it closes. Nothing loaded for that placement: error "no ad loaded".
  static void Show(const std::string& placementId);

  /// The app id Configure received; empty before.
  static std::string ConfiguredAppId();
  /// Number of listeners added.
  static int ListenerCount();
  /// Placement ids requested by PrepareRewardedAd, in order (for tests and the scene dump).
  static std::vector<std::string> PrepareRequests();
  /// True while an advertisement overlay is on screen.
  static bool IsShowing();
  /// Joins the loading thread and forgets every listener, load and request (between tests).
  static void Reset();
};

}  // namespace sdk
