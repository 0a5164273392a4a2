#pragma once
// A one-line text field: click it, then type.

#include <string>

#include "engine/ui/ui.h"

namespace engine {

/// Takes the keyboard's typed text while focused (after a click on it) until Enter; Backspace
/// removes the last character. Its label shows the text, with a caret while focused.
class InputField : public Behaviour, public IPointerClickHandler {
 public:
  /// The label that shows the text; its scene text is the field's first value.
  Ref<Text> textComponent;
  /// Longest text in bytes.
  int characterLimit = 64;

  const std::string& text() const { return value; }
  void SetText(std::string t);
  bool isFocused() const { return focused; }

  void Start() override;
  void Update() override;
  void OnPointerClick(PointerEventData& eventData) override;

  static void Describe(TypeBuilder<InputField>& b);

 private:
  void Refresh();
  std::string value;
  bool focused = false;
};

}  // namespace engine
