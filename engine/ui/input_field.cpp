/*
 * Edits a string from typed characters while focused and mirrors it into a label. A click gives
 * focus, Update applies the frame's typing, and each change ends in Refresh.
 */
#include "engine/ui/input_field.h"

#include "engine/core/game_object.h"
#include "engine/input/input.h"

namespace engine {

void InputField::Describe(TypeBuilder<InputField>& b) {
  b.Field("textComponent", &InputField::textComponent).Field("characterLimit", &InputField::characterLimit);
}

void InputField::Start() {
  // A value set before Start wins over the label's text.
  if (value.empty() && textComponent) value = textComponent->text();
  Refresh();
}

void InputField::OnPointerClick(PointerEventData&) {
  focused = true;
  Refresh();
}

void InputField::Update() {
  if (!focused) return;
  const std::string& typed = Input::inputString();
  if (typed.empty()) return;
  for (char c : typed) {
    if (c == '\b') {
      // Drop one whole UTF-8 character.
      while (!value.empty() && (static_cast<unsigned char>(value.back()) & 0xC0) == 0x80) value.pop_back();
      // The loop took the continuation bytes and this takes the lead byte: for C3 A9, A9 goes
      // first, then C3.
      if (!value.empty()) value.pop_back();
    } else if (c == '\n' || c == '\r') {
      // Anything typed after Enter in the same frame is dropped.
      focused = false;
      break;
    } else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<int>(value.size()) < characterLimit) {
      value += c;
    }
  }
  Refresh();
}

void InputField::SetText(std::string t) {
  value = std::move(t);
  Refresh();
}

void InputField::Refresh() {
  if (textComponent) textComponent->SetText(focused ? value + "|" : value);
}

}  // namespace engine
