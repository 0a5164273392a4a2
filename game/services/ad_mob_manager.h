#pragma once
// The game's wrapper around Google's rewarded advertisements: one instance for the whole run,
// one advertisement kept loaded, the next requested at every show.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace sdk {
class RewardedAd;
struct LoadAdError;
}  // namespace sdk

namespace game {

/// Single-instance manager on the persistent object "AdMobManager". The SDK answers on a thread
/// of its own; every answer is handed to the main thread, where the advertisement is stored and
/// the caller's reward action runs.
class AdMobManager : public engine::Behaviour {
 public:
  /// The live instance; empty until the first one is created and once its object is destroyed.
  static engine::Ref<AdMobManager> Instance;

  /// Creation step: the single-instance rule, then the SDK's initialisation.
  void Awake() override;

  /// Requests a rewarded advertisement for the ad unit.
  void LoadRewardedAd();
  /// Shows the loaded advertisement and runs `onReward` (when given) on the main thread once the
  /// reward is earned, then requests the next one at once. Without a showable advertisement it
  /// logs "Ad not ready" and does nothing else.
  void ShowRewardedAd(std::function<void()> onReward);

  bool HasAd() const { return static_cast<bool>(rewardedAd); }
  void DumpState(nlohmann::json& out) const override;

 private:
  friend void RegisterServiceComponents();

  /// Start-up hook: creates the manager before the first scene when Instance is missing.
  static void Bootstrap();
  /// Handles a load answer on the main thread.
  void OnLoaded(std::shared_ptr<sdk::RewardedAd> ad, const sdk::LoadAdError* error);

  std::shared_ptr<sdk::RewardedAd> rewardedAd;
  std::string rewardedAdUnitId;
};

}  // namespace game
