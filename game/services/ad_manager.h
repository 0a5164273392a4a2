#pragma once
// The game's wrapper around the Iranian ad network's rewarded video: one instance for the whole
// run, one advertisement prepared in advance, and the reward delegate that refills lives.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/core/action.h"

namespace sdk {
class AdiveryListener;
struct AdiveryReward;
struct AdiveryError;
}  // namespace sdk

namespace game {

/// Single-instance manager on the persistent object "AdManager". Main thread only; the SDK
/// delivers its notifications on the main thread.
class AdManager : public engine::Behaviour {
 public:
  /// The live instance; empty until the first one is created and once its object is destroyed.
  static engine::Ref<AdManager> Instance;
  /// Raised once, at the end of the first instance's creation. Attaching and detaching are
  /// thread-safe.
  static SharedAction OnReady;

  /// Handlers run, in the order added, when an advertisement closes with its reward earned.
  Action OnRewardEarned;

  /// Creates the object "AdManager" with this component when Instance is missing, exactly as
  /// the start-up hook does; otherwise does nothing. Used by the menu, controllers and guard.
  static void CreateIfMissing();

  /// Creation step: the single-instance rule, the SDK set-up and OnReady.
  void Awake() override;

  /// Asks the SDK to prepare a rewarded advertisement for the placement setting.
  void PrepareAd();
  /// Shows the prepared advertisement or, when none is ready, only asks for one.
  void ShowRewardedAd();

  /// SDK notification handlers; `caller` is ignored.
  void OnRewardedLoaded(sdk::AdiveryListener& caller, const std::string& placementId);
  void OnRewardedClosed(sdk::AdiveryListener& caller, const sdk::AdiveryReward& reward);
  void OnError(sdk::AdiveryListener& caller, const sdk::AdiveryError& args);

  /// The advertisement state, for the scene dump and tests.
  bool IsAdReady() const { return isAdReady; }
  const std::string& CachedAdId() const { return cachedAdId; }
  void DumpState(nlohmann::json& out) const override;

 private:
  friend void RegisterServiceComponents();

  /// Start-up hook: creates the manager before the first scene when Instance is missing.
  static void AutoCreate();
  /// Configures the SDK, registers the listener and prepares the first advertisement.
  void InitialAdivery();
  /// The rewarded placement every advertisement is prepared for: the setting
  /// "adivery.placement_id".
  static std::string PLACEMENT_ID();

  std::string cachedAdId;
  bool isAdReady = false;
  std::shared_ptr<sdk::AdiveryListener> listener;
};

}  // namespace game
