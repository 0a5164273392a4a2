/*
 * Keeps one rewarded advertisement of the Adivery SDK prepared and passes an earned reward on to
 * the game's handlers. Awake sets up the SDK and requests the first advertisement; the loaded
 * notification stores its placement id, ShowRewardedAd uses it up, and the closed notification
 * requests the next. The id and the ready flag change together, so a show needs a load that no
 * later show or error has cancelled.
 */
#include "game/services/ad_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "sdk/adivery/adivery.h"
#include "game/core/single_instance.h"

namespace game {

engine::Ref<AdManager> AdManager::Instance;
SharedAction AdManager::OnReady;

namespace {

// The maker's account at the ad network; the build's settings supply the real ones.
std::string ApplicationId() {
  return engine::Settings::Current().GetString("adivery.app_id", "7e3c1a52-9b4d-4f0e-8c21-5d6a3f9e0b17");
}

}  // namespace

std::string AdManager::PLACEMENT_ID() {
  return engine::Settings::Current().GetString("adivery.placement_id", "c4f8e2d1-6a3b-4c9e-9f70-2b8d5e1a4c36");
}

void AdManager::AutoCreate() { CreateIfMissing(); }

void AdManager::CreateIfMissing() { game::CreateIfMissing(Instance, "AdManager"); }

void AdManager::Awake() {
  if (!ClaimSingleInstance(Instance, this)) return;
  InitialAdivery();
  // Handlers find the SDK configured and the first request made, but the advertisement itself may
  // not have loaded yet.
  if (OnReady.Count() > 0) OnReady.Invoke();
}

void AdManager::InitialAdivery() {
  engine::Log::Info("Adivery INIT");
  sdk::Adivery::Configure(ApplicationId());
  listener = std::make_shared<sdk::AdiveryListener>();
  // The SDK outlives this component, so its handlers check that the manager still exists.
  engine::Ref<AdManager> self(this);
  listener->AddRewardedAdLoaded([self](sdk::AdiveryListener& caller, const std::string& placementId) {
    if (AdManager* m = self.Get()) m->OnRewardedLoaded(caller, placementId);
  });
  listener->AddRewardedAdClosed([self](sdk::AdiveryListener& caller, const sdk::AdiveryReward& reward) {
    if (AdManager* m = self.Get()) m->OnRewardedClosed(caller, reward);
  });
  listener->AddError([self](sdk::AdiveryListener& caller, const sdk::AdiveryError& args) {
    if (AdManager* m = self.Get()) m->OnError(caller, args);
  });
  // The listener goes in before the first request, so the answer to that request cannot arrive
  // unheard.
  sdk::Adivery::AddListener(listener);
  PrepareAd();
}

void AdManager::PrepareAd() { sdk::Adivery::PrepareRewardedAd(PLACEMENT_ID()); }

void AdManager::ShowRewardedAd() {
  engine::Log::Info("SHOW CALLED");
  // The wish to show is not remembered: OnRewardedLoaded only stores the id, so the caller has to
  // call again once an advertisement is ready.
  if (!isAdReady || cachedAdId.empty()) {
    PrepareAd();
    return;
  }
  sdk::Adivery::Show(cachedAdId);
  // Cleared only after Show has been given the id. A second call before the next load then takes
  // the branch above and requests an advertisement.
  isAdReady = false;
  cachedAdId.clear();
}

void AdManager::OnRewardedLoaded(sdk::AdiveryListener&, const std::string& placementId) {
  engine::Log::Info("Ad Loaded: " + placementId);
  cachedAdId = placementId;
  isAdReady = true;
}

void AdManager::OnRewardedClosed(sdk::AdiveryListener&, const sdk::AdiveryReward& reward) {
  engine::Log::Info("Ad Closed");
  // A throwing handler ends the notification here, so the next advertisement is not requested.
  if (reward.isRewarded && OnRewardEarned.Count() > 0) OnRewardEarned.Invoke();
  PrepareAd();
}

// An error drops the prepared advertisement too. No request is made here; with nothing ready, the
// next ShowRewardedAd asks for one.
void AdManager::OnError(sdk::AdiveryListener&, const sdk::AdiveryError& args) {
  engine::Log::Info("Ad Error: " + args.reason);
  cachedAdId.clear();
  isAdReady = false;
}

void AdManager::DumpState(nlohmann::json& out) const {
  out["isAdReady"] = isAdReady;
  out["cachedAdId"] = cachedAdId;
  out["rewardHandlers"] = OnRewardEarned.Count();
}

}  // namespace game
