/*
 * Builds and runs the simulated advertisement shared by the ad networks. Open creates the panel,
 * sets the bounded countdown and takes the keyboard. Update counts down, and the overlay ends
 * either through the button's Close or by itself when headless. Both ways lead to Finish, which
 * destroys the panel and reports the outcome once.
 */
#include "sdk/ads/rewarded_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_builder.h"

namespace sdk {

using engine::ui::AddLabel;
using engine::ui::CreateElement;

namespace {
constexpr float kLongestAdSeconds = 120;
}  // namespace

RewardedOverlay* RewardedOverlay::Open(const std::string& network, const std::string& title, float seconds,
                                       bool headless, bool headlessRewarded, CloseHandler onClose) {
  // One canvas per network for every advertisement of the run, above the game's own UI.
  engine::GameObject* panel =
      CreateElement(engine::ui::PersistentCanvas(network + "Canvas", 1000), network + "Ad", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  panel->AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.08f, 0.96f);

  AddLabel(CreateElement(panel, network + "AdTitle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {900, 80}), title, 30);
  auto* overlay = panel->AddComponent<RewardedOverlay>();
  overlay->countdown = AddLabel(CreateElement(panel, network + "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100}), "", 56);

  engine::GameObject* closeButton = CreateElement(panel, network + "Close", {1, 1}, {1, 1}, {-110, -60}, {180, 70});
  closeButton->AddComponent<engine::Image>()->color = engine::Color(0.3f, 0.3f, 0.35f, 1);
  overlay->closeLabel = AddLabel(closeButton, "", 26);
  closeButton->AddComponent<engine::Button>()->onClick.AddListener(
      [self = engine::Ref<RewardedOverlay>(overlay)] { self->Close(); });

  // No countdown (0, below, not a number) ends at once; an absurd one is cut to a real ad's length.
  overlay->remaining = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kLongestAdSeconds) : 0.0f;
  overlay->headless = headless;
  overlay->headlessRewarded = headlessRewarded;
  overlay->onClose = std::move(onClose);
  // Gives the empty labels their first text; with a countdown of 0 they read "Reward earned" and
  // "Close" from the start.
  overlay->ShowRemaining();
  // Modal for the keyboard too: the game waits behind the advertisement.
  engine::Input::TakeKeyboard(overlay);
  return overlay;
}

void RewardedOverlay::Close() {
  if (closed) return;
  // With 0.3 seconds left this passes false; at zero or below it passes true.
  Finish(remaining <= 0);
}

void RewardedOverlay::Update() {
  if (closed) return;
  if (remaining > 0) {
    remaining -= engine::Time::deltaTime();
    ShowRemaining();
  }
  // Stands outside the countdown branch so that a headless overlay opened with 0 seconds still
  // closes, on its first Update.
  if (remaining <= 0 && headless) Finish(headlessRewarded);
}

void RewardedOverlay::Finish(bool rewarded) {
  // Must come before the handler: if that calls Close again, the flag stops a second report.
  closed = true;
  engine::Destroy(gameObject());
  if (onClose) onClose(rewarded);
}

void RewardedOverlay::ShowRemaining() {
  if (remaining > 0) {
    // Rounding up makes a 5 second countdown start at 5 and show 1 until it runs out.
    countdown->SetText("Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))));
    closeLabel->SetText("Skip");
  } else {
    countdown->SetText("Reward earned");
    closeLabel->SetText("Close");
  }
}

}  // namespace sdk
