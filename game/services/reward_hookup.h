#pragma once
// How the menu and the player controllers get their refill handler onto the ad manager's reward
// list: at most once, by whichever path comes first (OnReady raised while they are enabled, or
// their routine that waits for the manager), and off again when they are destroyed.

#include <functional>

#include "engine/core/ref.h"
#include "game/core/action.h"

namespace game {

class AdManager;

class RewardHookup {
 public:
  /// While listening, OnReady runs `onReady` (the owner's Register). Call from OnEnable.
  void ListenForReady(std::function<void()> onReady);
  /// Call from OnDisable.
  void StopListeningForReady();
  /// Puts `handler` on the live manager's OnRewardEarned unless it is already there.
  /// Throws MissingReference when there is no manager.
  void Attach(std::function<void()> handler);
  /// Takes the handler off the manager it went on, when that manager still exists. Call from OnDestroy.
  void Detach();
  bool Attached() const { return rewardToken != 0; }

 private:
  ActionToken readyToken = 0;
  ActionToken rewardToken = 0;
  engine::Ref<AdManager> source;
};

}  // namespace game
