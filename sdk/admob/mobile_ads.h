#pragma once
// Google's mobile ads SDK for rewarded advertisements, as the game sees it, with a simulated
// network behind it. Like the real SDK it answers on a thread of its own: the initialisation,
// load and reward callbacks run on the SDK's worker thread, never on the main thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sdk {

/// What the initialisation reports; the game does not read it.
struct InitializationStatus {};

/// A failed load.
struct LoadAdError {
  std::string message;
  std::string ToString() const { return message; }
};

/// What the user earned; the game does not read it.
struct Reward {
  std::string Type = "lives";
  double Amount = 1;
};

/// A plain request, without keywords or extras.
struct AdRequest {};

/// One loaded rewarded advertisement: shown at most once.
class RewardedAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error)>;

  /// Loads an advertisement for `adUnitId`; `callback` runs once on the SDK's thread with the
  /// advertisement, with an error, or (setting "admob.fill" = "null") with neither.
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback callback);

  /// True until it has been shown.
  bool CanShowAd() const;
  /// Shows it as a full-screen overlay (main thread). When it closes after its countdown the
  /// reward callback runs on the SDK's thread; closed early, nothing runs.
  void Show(std::function<void(Reward)> userRewardEarnedCallback);

  const std::string& AdUnitId() const { return unitId; }

 private:
  std::string unitId;
  bool shown = false;
};

/// The SDK's entry point.
///
/// Settings read at each call:
///   "admob.init_delay" (seconds, default 0.5) before the initialisation callback;
///   "admob.load_delay" (seconds, default 1) between a load and its callback;
///   "admob.fill" (default "fill"): "fill" loads an advertisement, "null" answers with neither
///     an advertisement nor an error, any other text is the error's message;
///   "admob.ad_seconds" (default 5) the advertisement's countdown;
///   "headless": the advertisement closes itself after its countdown with the outcome
///     "admob.headless_rewarded" (default true).
struct MobileAds {
  static void Initialize(std::function<void(InitializationStatus)> callback);
  /// Ad-unit ids of every load so far, in order (for tests and the scene dump).
  static std::vector<std::string> LoadRequests();
  /// Times Initialize was called.
  static int InitializeCount();
  /// True while an advertisement overlay is on screen.
  static bool IsShowing();
  /// Stops the worker thread and forgets every request (between tests).
  static void Reset();
};

}  // namespace sdk
