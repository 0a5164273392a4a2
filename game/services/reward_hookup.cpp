/*
 * Keeps at most one subscription on each of the ad manager's two lists by holding a token for
 * each, where 0 means not subscribed.
 */
#include "game/services/reward_hookup.h"

#include "game/services/ad_manager.h"

namespace game {

void RewardHookup::ListenForReady(std::function<void()> onReady) {
  StopListeningForReady();
  readyToken = AdManager::OnReady.Add(std::move(onReady));
}

void RewardHookup::StopListeningForReady() {
  if (readyToken) AdManager::OnReady.Remove(readyToken);
  readyToken = 0;
}

void RewardHookup::Attach(std::function<void()> handler) {
  if (rewardToken) return;
  engine::Ref<AdManager> manager = AdManager::Instance;
  rewardToken = manager->OnRewardEarned.Add(std::move(handler));
  // Detach needs this very manager, since Instance may refer to another one by then.
  source = manager;
}

void RewardHookup::Detach() {
  if (rewardToken && source) source->OnRewardEarned.Remove(rewardToken);
  rewardToken = 0;
  source.Reset();
}

}  // namespace game
