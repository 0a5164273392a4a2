#include "sdk/ads/rewarded_overlay.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_builder.h"

namespace sdk {

using engine::ui::AddLabel;
using engine::ui::CreateElement;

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

  overlay->remaining = seconds;
  overlay->headless = headless;
  overlay->headlessRewarded = headlessRewarded;
  overlay->onClose = std::move(onClose);
  overlay->ShowRemaining();
  return overlay;
}

void RewardedOverlay::Close() {
  if (closed) return;
  Finish(remaining <= 0);
}

void RewardedOverlay::Update() {
  if (closed || remaining <= 0) return;
  remaining -= engine::Time::deltaTime();
  ShowRemaining();
  if (remaining <= 0 && headless) Finish(headlessRewarded);
}

void RewardedOverlay::Finish(bool rewarded) {
  closed = true;
  engine::Destroy(gameObject());
  if (onClose) onClose(rewarded);
}

void RewardedOverlay::ShowRemaining() {
  if (remaining > 0) {
    countdown->SetText("Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))));
    closeLabel->SetText("Skip");
  } else {
    countdown->SetText("Reward earned");
    closeLabel->SetText("Close");
  }
}

}  // namespace sdk
