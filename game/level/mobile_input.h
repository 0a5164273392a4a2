#pragma once

#include <string>

#include "engine/core/component_registry.h"
#include "engine/ui/ui.h"

namespace game {

/// An on-screen control button ("Left", "Right" or "Jump") that turns pointer presses into the
/// three process-wide flags the player controllers poll. The flags survive scene loads.
class MobileInput : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
 public:
  /// Which button this is; compared exactly (case-sensitive). Any other value makes it inert.
  std::string inputType;

  /// A "Left" button is held.
  static bool isLeftPressed;
  /// A "Right" button is held.
  static bool isRightPressed;
  /// A "Jump" button went down and no controller has read it since; controllers clear it.
  static bool isJumpPressed;

  /// Sets the flag of this button's kind.
  void OnPointerDown(engine::PointerEventData& eventData) override;
  /// Clears the flag of a direction button; a jump button leaves its flag to the controllers.
  void OnPointerUp(engine::PointerEventData& eventData) override;

  static void Describe(engine::TypeBuilder<MobileInput>& b) { b.Field("inputType", &MobileInput::inputType); }
};

}  // namespace game
