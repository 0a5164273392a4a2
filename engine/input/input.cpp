#include "engine/input/input.h"

#include <array>
#include <utility>

namespace engine {

float Input::GetAxisRaw(std::string_view axis) {
  if (axis != "Horizontal") return 0;
  float value = 0;
  if (GetKey(KeyCode::A) || GetKey(KeyCode::Left)) value -= 1;
  if (GetKey(KeyCode::D) || GetKey(KeyCode::Right)) value += 1;
  return value;
}

bool Input::GetKey(KeyCode key) {
  InputSystem* system = InputSystem::Current();
  return system && system->Held(key);
}

bool Input::GetKeyDown(KeyCode key) {
  InputSystem* system = InputSystem::Current();
  return system && system->WentDown(key);
}

bool Input::GetKeyUp(KeyCode key) {
  InputSystem* system = InputSystem::Current();
  return system && system->WentUp(key);
}

const std::vector<PointerEvent>& Input::PointerEvents() {
  static const std::vector<PointerEvent> none;
  InputSystem* system = InputSystem::Current();
  return system ? system->Pointers() : none;
}

const std::string& Input::inputString() {
  static const std::string none;
  InputSystem* system = InputSystem::Current();
  return system ? system->Text() : none;
}

KeyCode KeyCodeFromName(std::string_view name) {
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
