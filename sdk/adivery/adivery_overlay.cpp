#include "sdk/adivery/adivery_overlay.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"

namespace sdk {
namespace {

engine::GameObject* UiChild(engine::GameObject* parent, const std::string& name, engine::Vector2 anchorMin,
                            engine::Vector2 anchorMax, engine::Vector2 position, engine::Vector2 size) {
  engine::GameObject* go = engine::GameObject::Create(name);
  go->transform()->SetParent(parent->transform(), false);
  auto* rect = go->AddComponent<engine::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return go;
}

engine::Text* Label(engine::GameObject* go, const std::string& text, int fontSize) {
  auto* label = go->AddComponent<engine::Text>();
  label->SetText(text);
  label->fontSize = fontSize;
  return label;
}

// One canvas for every advertisement of the run, above the game's own UI.
engine::GameObject* OverlayCanvas() {
  if (engine::GameObject* existing = engine::GameObject::Find("AdiveryCanvas")) return existing;
  engine::GameObject* go = engine::GameObject::Create("AdiveryCanvas");
  go->AddComponent<engine::Canvas>()->sortingOrder = 1000;
  engine::DontDestroyOnLoad(go);
  return go;
}

}  // namespace

AdiveryOverlay* AdiveryOverlay::Open(const std::string& placementId, float seconds, bool headless,
                                     bool headlessRewarded, CloseHandler onClose) {
  engine::GameObject* panel = UiChild(OverlayCanvas(), "AdiveryAd", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  panel->AddComponent<engine::Image>()->color = engine::Color(0.05f, 0.05f, 0.08f, 0.96f);

  Label(UiChild(panel, "AdiveryAdTitle", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {900, 80}),
        "Advertisement (" + placementId + ")", 30);
  auto* overlay = panel->AddComponent<AdiveryOverlay>();
  overlay->countdown = Label(UiChild(panel, "AdiveryCountdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100}), "", 56);

  engine::GameObject* closeButton = UiChild(panel, "AdiveryClose", {1, 1}, {1, 1}, {-110, -60}, {180, 70});
  closeButton->AddComponent<engine::Image>()->color = engine::Color(0.3f, 0.3f, 0.35f, 1);
  overlay->closeLabel = Label(closeButton, "", 26);
  closeButton->AddComponent<engine::Button>()->onClick.AddListener(
      [self = engine::Ref<AdiveryOverlay>(overlay)] { self->Close(); });

  overlay->remaining = seconds;
  overlay->headless = headless;
  overlay->headlessRewarded = headlessRewarded;
  overlay->onClose = std::move(onClose);
  overlay->ShowRemaining();
  return overlay;
}

void AdiveryOverlay::Close() {
  if (closed) return;
  Finish(remaining <= 0);
}

void AdiveryOverlay::Update() {
  if (closed || remaining <= 0) return;
  remaining -= engine::Time::deltaTime();
  ShowRemaining();
  if (remaining <= 0 && headless) Finish(headlessRewarded);
}

void AdiveryOverlay::Finish(bool rewarded) {
  closed = true;
  engine::Destroy(gameObject());
  if (onClose) onClose(rewarded);
}

void AdiveryOverlay::ShowRemaining() {
  if (remaining > 0) {
    countdown->SetText("Reward in " + std::to_string(static_cast<int>(std::ceil(remaining))));
    closeLabel->SetText("Skip");
  } else {
    countdown->SetText("Reward earned");
    closeLabel->SetText("Close");
  }
}

}  // namespace sdk
