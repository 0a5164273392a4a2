/*
 * Loads and shows rewarded advertisements through the AdMob SDK, holding one at a time. Awake
 * reads the ad unit id and starts the SDK, and the first load waits for the SDK's answer. Every
 * SDK callback goes through OnMainThread, so rewardedAd is written only there and needs no lock as
 * long as the public methods are called on the main thread too.
 */
#include "game/services/ad_mob_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/settings.h"
#include "game/core/single_instance.h"
#include "sdk/admob/mobile_ads.h"

namespace game {

engine::Ref<AdMobManager> AdMobManager::Instance;

namespace {

// Hands an SDK answer to the main thread; it is dropped there if the manager has gone.
void OnMainThread(engine::Ref<AdMobManager> self, std::function<void(AdMobManager&)> work) {
  engine::MainThreadDispatcher::Instance().Post([self, work = std::move(work)] {
    // Looked up when the work runs, not when it is posted, because the manager may be destroyed in
    // between.
    if (AdMobManager* m = self.Get()) work(*m);
  });
}

}  // namespace

void AdMobManager::Bootstrap() { CreateIfMissing(Instance, "AdMobManager"); }

void AdMobManager::Awake() {
  if (!ClaimSingleInstance(Instance, this)) return;
  // The maker's ad unit; the build's settings supply the real one.
  rewardedAdUnitId = engine::Settings::Current().GetString("admob.rewarded_ad_unit_id", "ca-app-pub-7305161283940277/2931870465");
  engine::Ref<AdMobManager> self(this);
  sdk::MobileAds::Initialize([self](sdk::InitializationStatus) {
    OnMainThread(self, [](AdMobManager& m) {
      engine::Log::Info("AdMob Initialized");
      m.LoadRewardedAd();
    });
  });
}

void AdMobManager::LoadRewardedAd() {
  engine::Log::Info("Loading rewarded ad...");
  sdk::AdRequest request;
  engine::Ref<AdMobManager> self(this);
  sdk::RewardedAd::Load(rewardedAdUnitId, request,
                        [self](std::shared_ptr<sdk::RewardedAd> ad, std::optional<sdk::LoadAdError> error) {
                          // Both answers are captured by value, so the error lives inside the
                          // posted work. The pointer given to OnLoaded is valid only during that
                          // call and must not be kept.
                          OnMainThread(self, [ad, error](AdMobManager& m) { m.OnLoaded(ad, error ? &*error : nullptr); });
                        });
}

void AdMobManager::OnLoaded(std::shared_ptr<sdk::RewardedAd> ad, const sdk::LoadAdError* error) {
  // A failed load also lets go of the advertisement held until now, so HasAd turns false.
  if (error) {
    engine::Log::Error("❌ Rewarded Load Error: " + error->ToString());
    rewardedAd.reset();
  } else if (ad) {
    rewardedAd = std::move(ad);
    engine::Log::Info("✅ Rewarded Loaded Successfully");
  } else {
    engine::Log::Error("❌ Rewarded ad is NULL (no error)");
    rewardedAd.reset();
  }
}

void AdMobManager::ShowRewardedAd(std::function<void()> onReward) {
  // The pointer stays set after a show until the next load is answered, so it alone does not tell
  // whether the advertisement can still be shown.
  if (!rewardedAd || !rewardedAd->CanShowAd()) {
    engine::Log::Info("Ad not ready");
    return;
  }
  engine::Ref<AdMobManager> self(this);
  rewardedAd->Show([self, onReward = std::move(onReward)](sdk::Reward) {
    OnMainThread(self, [onReward](AdMobManager&) {
      if (onReward) onReward();
    });
  });
  LoadRewardedAd();
}

void AdMobManager::DumpState(nlohmann::json& out) const {
  out["rewardedAd"] = static_cast<bool>(rewardedAd);
  out["canShowAd"] = rewardedAd && rewardedAd->CanShowAd();
}

}  // namespace game
