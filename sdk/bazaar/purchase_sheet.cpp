/*
 * Builds the purchase sheet and turns a button press or a headless countdown into one answer. Open
 * creates the objects, puts the component on the shade and wires both buttons to Answer. Update
 * counts down in headless runs and ends in the same Answer, which removes the sheet and calls the
 * handler.
 */
#include "sdk/bazaar/purchase_sheet.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_builder.h"

namespace sdk::bazaar {

using engine::ui::AddLabel;
using engine::ui::CreateElement;

namespace {

void AddButton(engine::GameObject* sheet, const char* name, const char* label, float x, engine::Color color,
               std::function<void()> action) {
  // The callers pass x as 140 and -140; centres 280 apart with a width of 240 leave a gap of 40.
  engine::GameObject* button = CreateElement(sheet, name, {0.5f, 0}, {0.5f, 0}, {x, 70}, {240, 80});
  button->AddComponent<engine::Image>()->color = color;
  AddLabel(button, label, 30);
  button->AddComponent<engine::Button>()->onClick.AddListener(std::move(action));
}

}  // namespace

PurchaseSheet* PurchaseSheet::Open(const std::string& title, const std::string& price, bool headless,
                                   bool headlessPays, float seconds, AnswerHandler onAnswer) {
  engine::GameObject* canvas = engine::ui::PersistentCanvas("BazaarCanvas", 1000);
  engine::GameObject* shade = CreateElement(canvas, "BazaarPurchaseSheet", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  shade->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.6f);
  // A sheet rising from the bottom of the screen, as the store app shows it.
  engine::GameObject* sheet = CreateElement(shade, "BazaarSheet", {0.2f, 0}, {0.8f, 0.5f}, {0, 0}, {0, 0});
  sheet->AddComponent<engine::Image>()->color = engine::Color(0.96f, 0.96f, 0.97f, 1);
  AddLabel(CreateElement(sheet, "BazaarStoreName", {0.5f, 1}, {0.5f, 1}, {0, -45}, {700, 60}), "Bazaar", 34,
           engine::TextAlignment::Center, engine::Color(0.1f, 0.42f, 0.22f, 1));
  AddLabel(CreateElement(sheet, "BazaarProduct", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50}, {700, 60}), title, 34,
           engine::TextAlignment::Center, engine::Color(0.1f, 0.1f, 0.12f, 1));
  AddLabel(CreateElement(sheet, "BazaarPrice", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -5}, {700, 50}), price, 28,
           engine::TextAlignment::Center, engine::Color(0.3f, 0.3f, 0.34f, 1));

  // Placed on the shade, the root of the sheet, because Answer destroys the component's own
  // object.
  auto* self = shade->AddComponent<PurchaseSheet>();
  engine::Ref<PurchaseSheet> ref(self);
  AddButton(sheet, "BazaarPay", "Pay", 140, engine::Color(0.1f, 0.42f, 0.22f, 1), [ref] { ref->Answer(true); });
  AddButton(sheet, "BazaarCancel", "Cancel", -140, engine::Color(0.4f, 0.4f, 0.45f, 1), [ref] { ref->Answer(false); });
  // Until this is set the component counts as not headless, and Update does nothing.
  self->headless = headless;
  self->headlessPays = headlessPays;
  self->remaining = seconds;
  self->onAnswer = std::move(onAnswer);
  return self;
}

void PurchaseSheet::Answer(bool paid) {
  if (answered) return;
  // Set before the handler runs, so a second press or a call from within the handler returns
  // early.
  answered = true;
  engine::Destroy(gameObject());
  // The handler is a member read after Destroy, so this order needs the component to exist until
  // Answer returns.
  if (onAnswer) onAnswer(paid);
}

void PurchaseSheet::Update() {
  if (!headless || answered) return;
  remaining -= engine::Time::deltaTime();
  // With 1 second and frames of 0.25, the fourth update answers; with 0 seconds, the first does.
  if (remaining <= 0) Answer(headlessPays);
}

}  // namespace sdk::bazaar
