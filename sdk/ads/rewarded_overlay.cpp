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
constexpr engine::Color kCardInk{0.1f, 0.1f, 0.12f, 1};

engine::GameObject* Block(engine::GameObject* parent, const std::string& name, engine::Vector2 at, engine::Vector2 size,
                          engine::Color color) {
  engine::GameObject* o = CreateElement(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, at, size);
  o->AddComponent<engine::Image>()->color = color;
  return o;
}

// The advert the simulated networks show: a card for a made-up game, as a real one would be laid
// out (icon, headline, a line of text, a call to act), marked as an advertisement.
void AddPlaceholderAdvert(engine::GameObject* panel, const std::string& network) {
  AddLabel(Block(panel, network + "AdBadge", {-560, 300}, {90, 44}, {0.98f, 0.8f, 0.2f, 1}), "Ad", 26,
           engine::TextAlignment::Center, kCardInk);
  engine::GameObject* card = Block(panel, network + "AdCard", {0, 50}, {880, 340}, {0.96f, 0.94f, 0.9f, 1});
  AddLabel(Block(card, network + "AdIcon", {-300, 0}, {220, 220}, {0.93f, 0.45f, 0.12f, 1}), "\u2605", 120);
  AddLabel(CreateElement(card, network + "AdHeadline", {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 95}, {560, 60}),
           "Castle Hopper", 40, engine::TextAlignment::Left, kCardInk);
  AddLabel(CreateElement(card, network + "AdText", {0.5f, 0.5f}, {0.5f, 0.5f}, {110, 20}, {560, 80}),
           "Jump, dash and climb through 100 towers. Free to play.", 26, engine::TextAlignment::Left,
           {0.28f, 0.28f, 0.32f, 1});
  AddLabel(Block(card, network + "AdAction", {-60, -90}, {220, 64}, {0.1f, 0.42f, 0.22f, 1}), "Install", 28);
  AddLabel(CreateElement(panel, network + "AdBy", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -150}, {880, 40}),
           "A sample advertisement from " + network, 22, engine::TextAlignment::Center, {0.8f, 0.8f, 0.84f, 1});
}

}  // namespace

RewardedOverlay* RewardedOverlay::Open(const std::string& network, float seconds, bool headless,
                                       bool headlessRewarded, CloseHandler onClose) {
  // One canvas per network for every advertisement of the run, above the game's own UI.
  engine::GameObject* panel =
      CreateElement(engine::ui::PersistentCanvas(network + "Canvas", 1000), network + "Ad", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  panel->AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.08f, 1);
  AddPlaceholderAdvert(panel, network);

  auto* overlay = panel->AddComponent<RewardedOverlay>();
  overlay->countdown =
      AddLabel(CreateElement(panel, network + "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -230}, {600, 70}), "", 40);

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
