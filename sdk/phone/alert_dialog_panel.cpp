#include "sdk/phone/alert_dialog_panel.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_builder.h"
#include "sdk/phone/alert_dialog.h"

namespace sdk {
namespace {

constexpr engine::Color kInk{0.1f, 0.1f, 0.12f, 1};

// Dialog parts sit at one anchor point of their parent.
engine::GameObject* UiChild(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                            engine::Vector2 position, engine::Vector2 size) {
  return engine::ui::CreateElement(parent, name, anchor, anchor, position, size);
}

engine::Text* Label(engine::GameObject* go, const std::string& text, int fontSize, engine::TextAlignment alignment) {
  return engine::ui::AddLabel(go, text, fontSize, alignment, kInk);
}

}  // namespace

AlertDialogPanel* AlertDialogPanel::Open(std::shared_ptr<AlertDialog> dialog) {
  const AlertDialog::Content& content = dialog->content();
  engine::GameObject* layer = engine::GameObject::Create("PhoneDialog");
  // Dialogs draw above the game and above advertisements.
  layer->transform()->SetParent(engine::ui::PersistentCanvas("PhoneCanvas", 2000)->transform(), false);
  auto* full = layer->AddComponent<engine::RectTransform>();
  full->anchorMin = {0, 0};
  full->anchorMax = {1, 1};
  full->sizeDelta = {0, 0};
  // The dimmed layer takes the presses that miss the card, which makes the dialog modal.
  layer->AddComponent<engine::Image>()->color = engine::Color(0, 0, 0, 0.55f);
  layer->AddComponent<engine::Button>();

  // The card keeps to the bottom of the screen, so what the game shows in the band at the top (the
  // stage's closing line at a goal) stays in view beside it.
  engine::GameObject* card = UiChild(layer, "PhoneDialogCard", {0.5f, 0}, {0, 24 + 380 / 2}, {760, 380});
  card->AddComponent<engine::Image>()->color = engine::Color(0.97f, 0.97f, 0.97f, 1);
  Label(UiChild(card, "PhoneDialogTitle", {0.5f, 1}, {0, -55}, {680, 60}), content.title, 34, engine::TextAlignment::Right);
  Label(UiChild(card, "PhoneDialogMessage", {0.5f, 0.5f}, {0, 20}, {680, 120}), content.message, 28,
        engine::TextAlignment::Right);

  auto* panel = layer->AddComponent<AlertDialogPanel>();
  panel->dialog = dialog;
  // Modal for the keyboard too: the game behind it does not walk on while it shows.
  engine::Input::TakeKeyboard(panel);
  struct Slot {
    const AlertDialog::ButtonSpec& spec;
    const char* name;
    int which;
    float x;
  };
  const Slot slots[] = {{content.positive, "PhoneDialogPositive", DialogInterface::BUTTON_POSITIVE, 240},
                        {content.negative, "PhoneDialogNegative", DialogInterface::BUTTON_NEGATIVE, 0},
                        {content.neutral, "PhoneDialogNeutral", DialogInterface::BUTTON_NEUTRAL, -240}};
  for (const Slot& slot : slots) {
    if (!slot.spec.present) continue;
    engine::GameObject* button = UiChild(card, slot.name, {0.5f, 0}, {slot.x, 60}, {210, 70});
    button->AddComponent<engine::Image>()->color = engine::Color(0.85f, 0.9f, 0.95f, 1);
    Label(UiChild(button, std::string(slot.name) + "Label", {0.5f, 0.5f}, {0, 0}, {200, 60}), slot.spec.text, 26,
          engine::TextAlignment::Center);
    button->AddComponent<engine::Button>()->onClick.AddListener(
        [weak = std::weak_ptr<AlertDialog>(dialog), which = slot.which] {
          if (auto d = weak.lock()) d->Press(which);
        });
  }
  return panel;
}

// The component sits on the layer, so the object destroyed is the root that holds the card and its
// buttons.
void AlertDialogPanel::Close() { engine::Destroy(gameObject()); }

void AlertDialogPanel::Update() {
  // Only the newest dialog (the topmost) reads the back action.
  if (!dialog->content().cancelable || !engine::Input::GetKeyDownAs(this, engine::KeyCode::Escape)) return;
  dialog->Dismiss();
}

}  // namespace sdk
