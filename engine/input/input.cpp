/*
 * Answers the game's input queries from the current InputSystem, or with released keys and empty
 * results when there is none. Keyboard queries first ask KeyboardReadBy whether their reader may
 * see the keys, so a holder of the keyboard silences the game; pointer events skip that check.
 * KeyCodeFromName uses no system and only maps names to codes.
 */
#include "engine/input/input.h"

#include <array>
#include <utility>

namespace engine {

float Input::GetAxisRaw(std::string_view axis) {
  if (axis != "Horizontal") return 0;
  // Read on the system once: the game asks for it every frame.
  InputSystem* system = InputSystem::Current();
  if (!system || !system->KeyboardReadBy(nullptr)) return 0;
  float value = 0;
  // Each direction counts once, however many of its keys are held: A with Left gives -1, A with D
  // gives -1 + 1 = 0.
  if (system->Held(KeyCode::A) || system->Held(KeyCode::Left)) value -= 1;
  if (system->Held(KeyCode::D) || system->Held(KeyCode::Right)) value += 1;
  return value;
}

bool Input::GetKey(KeyCode key) {
  InputSystem* system = InputSystem::Current();
  return system && system->KeyboardReadBy(nullptr) && system->Held(key);
}

bool Input::GetKeyDown(KeyCode key) { return GetKeyDownAs(nullptr, key); }

bool Input::GetKeyDownAs(const Object* reader, KeyCode key) {
  InputSystem* system = InputSystem::Current();
  return system && system->KeyboardReadBy(reader) && system->WentDown(key);
}

bool Input::GetKeyUp(KeyCode key) {
  InputSystem* system = InputSystem::Current();
  return system && system->KeyboardReadBy(nullptr) && system->WentUp(key);
}

void Input::TakeKeyboard(Object* holder) {
  if (InputSystem* system = InputSystem::Current()) system->TakeKeyboard(holder);
}

void Input::ReleaseKeyboard(const Object* holder) {
  if (InputSystem* system = InputSystem::Current()) system->ReleaseKeyboard(holder);
}

const std::vector<PointerEvent>& Input::PointerEvents() {
  // Static, because the caller gets a reference that must outlive this call.
  static const std::vector<PointerEvent> none;
  InputSystem* system = InputSystem::Current();
  return system ? system->Pointers() : none;
}

const std::string& Input::inputString() {
  static const std::string none;
  InputSystem* system = InputSystem::Current();
  return system && system->KeyboardReadBy(nullptr) ? system->Text() : none;
}

KeyCode KeyCodeFromName(std::string_view name) {
  // Holds every KeyCode but None. A new key needs a row here and a larger array size before its
  // name can be parsed; matching is case-sensitive, so "space" gives None.
  static constexpr std::array<std::pair<std::string_view, KeyCode>, 8> names{{
      {"Left", KeyCode::Left},
      {"Right", KeyCode::Right},
      {"A", KeyCode::A},
      {"D", KeyCode::D},
      {"Space", KeyCode::Space},
      {"Q", KeyCode::Q},
      {"E", KeyCode::E},
      {"Escape", KeyCode::Escape},
  }};
  for (auto& [keyName, code] : names)
    if (keyName == name) return code;
  return KeyCode::None;
}

}  // namespace engine
