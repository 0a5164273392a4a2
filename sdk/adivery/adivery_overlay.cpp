/*
 * Puts a simulated advertisement on screen as a panel with a title, a countdown and a close
 * button. Update runs the countdown down in game time. The button's Close and the headless ending
 * both go through Finish, which destroys the panel and hands the outcome to the close handler.
 */
#include "sdk/adivery/adivery_overlay.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_builder.h"

namespace sdk {

using engine::ui::AddLabel;
using engine::ui::CreateElement;

AdiveryOverlay* AdiveryOverlay::Open(const std::string& placementId, float seconds, bool headless,
                                     bool headlessRewarded, CloseHandler onClose) {
  // One canvas for every advertisement of the run, above the game's own UI.
  engine::GameObject* panel = CreateElement(engine::ui::PersistentCanvas("AdiveryCanvas", 1000), "AdiveryAd", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  panel->AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.08f, 0.96f);

  AddLabel(CreateElement(panel, "AdiveryAdTitle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {900, 80}),
        "Advertisement (" + placementId + ")", 30);
  auto* overlay = panel->AddComponent<AdiveryOverlay>();
  overlay->countdown = AddLabel(CreateElement(panel, "AdiveryCountdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100}), "", 56);

  engine::GameObject* closeButton = CreateElement(panel, "AdiveryClose", {1, 1}, {1, 1}, {-110, -60}, {180, 70});
  closeButton->AddComponent<engine::Image>()->color = engine::Color(0.3f, 0.3f, 0.35f, 1);
  overlay->closeLabel = AddLabel(closeButton, "", 26);
  closeButton->AddComponent<engine::Button>()->onClick.AddListener(
      [self = engine::Ref<AdiveryOverlay>(overlay)] { self->Close(); });

  overlay->remaining = seconds;
  overlay->headless = headless;
  overlay->headlessRewarded = headlessRewarded;
  overlay->onClose = std::move(onClose);
  // Fills the two labels, created empty above, before the first Update.
  overlay->ShowRemaining();
  return overlay;
}

void AdiveryOverlay::Close() {
  if (closed) return;
  // Closing with 0.2 seconds left reports false; from zero on it reports true.
  Finish(remaining <= 0);
}

void AdiveryOverlay::Update() {
  if (closed || remaining <= 0) return;
  remaining -= engine::Time::deltaTime();
  ShowRemaining();
  if (remaining <= 0 && headless) Finish(headlessRewarded);
}

void AdiveryOverlay::Finish(bool rewarded) {
  // Set before the handler runs, so a further Close or Update returns early and the outcome is
  // reported once.
  closed = true;
  engine::Destroy(gameObject());
  if (onClose) onClose(rewarded);
}

void AdiveryOverlay::ShowRemaining() {
  if (remaining > 0) {
    // Rounds up: 4.2 seconds left reads 5, and the last second reads 1 rather than 0.
    countdown->SetText("Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))));
    closeLabel->SetText("Skip");
  } else {
    countdown->SetText("Reward earned");
    closeLabel->SetText("Close");
  }
}

}  // namespace sdk
