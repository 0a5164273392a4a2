/*
 * Turns button presses and releases into static flags shared by all instances, so two buttons of
 * one kind write the same flag and the last event wins.
 */
#include "game/level/mobile_input.h"

namespace game {

bool MobileInput::isLeftPressed = false;
bool MobileInput::isRightPressed = false;
bool MobileInput::isJumpPressed = false;

void MobileInput::OnPointerDown(engine::PointerEventData&) {
  if (inputType == "Left") isLeftPressed = true;
  if (inputType == "Right") isRightPressed = true;
  if (inputType == "Jump") isJumpPressed = true;
}

void MobileInput::OnPointerUp(engine::PointerEventData&) {
  if (inputType == "Left") isLeftPressed = false;
  if (inputType == "Right") isRightPressed = false;
}

}  // namespace game
