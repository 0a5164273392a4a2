#pragma once
// A simulated advertisement on screen, for either ad network: a full-screen panel with a countdown
// and a close button.

#include <functional>
#include <string>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace sdk {

/// Counts the advertisement down in game time. Closing after the countdown earns the reward,
/// closing before it does not. Headless, it closes itself at the end of the countdown with the
/// outcome it was given. Main thread.
class RewardedOverlay : public engine::Behaviour {
 public:
  using CloseHandler = std::function<void(bool rewarded)>;

  /// Builds the overlay for one advertisement under the network's persistent canvas and returns
  /// it: a placeholder advert, the countdown and the close button. Its objects are named after
  /// `network` ("AdiveryAd", "AdiveryClose"...). `onClose` runs once, when it closes.
  static RewardedOverlay* Open(const std::string& network, float seconds, bool headless, bool headlessRewarded,
                               CloseHandler onClose);

  /// Closes now: rewarded when the countdown has run out.
  void Close();

  void Update() override;

 private:
  void Finish(bool rewarded);
  void ShowRemaining();

  float remaining = 0;
  bool headless = false;
  bool headlessRewarded = true;
  bool closed = false;
  CloseHandler onClose;
  engine::Text* countdown = nullptr;
  engine::Text* closeLabel = nullptr;
};

}  // namespace sdk
