/*
 * Holds the key, pointer and text state of a frame and decides who may read the keyboard.
 * BeginFrame wipes the per-frame part, then the backend refills it through PressKey, ReleaseKey
 * and AddPointerEvent, while held keys carry over. Each system remembers the one that was current
 * before it, and destroying the current one hands reading back.
 */
#include "engine/core/engine.h"
#include "engine/input/input.h"

#include <algorithm>

namespace engine {

namespace {
InputSystem* current = nullptr;
}

InputSystem::InputSystem(Engine& engine_, std::unique_ptr<InputBackend> backend_)
    : engine(engine_), backend(std::move(backend_)), previous(current) {
  current = this;
  engine.AddSystem(this);
}

InputSystem::~InputSystem() {
  engine.RemoveSystem(this);
  if (current == this) current = previous;
}

InputSystem* InputSystem::Current() { return current; }

bool InputSystem::KeyboardReadBy(const Object* reader) const {
  // Holders whose object is gone are skipped. While one lives, a null reader gets false; with none
  // alive, anyone may read.
  for (auto it = keyboardHolders.rbegin(); it != keyboardHolders.rend(); ++it)
    if (const Object* holder = it->Get()) return holder == reader;
  return true;
}

void InputSystem::TakeKeyboard(Object* holder) {
  // Erasing first moves a repeated holder to the newest place instead of listing it twice.
  std::erase_if(keyboardHolders, [holder](const Ref<Object>& h) { return !h || h.Get() == holder; });
  keyboardHolders.emplace_back(holder);
}

void InputSystem::ReleaseKeyboard(const Object* holder) {
  std::erase_if(keyboardHolders, [holder](const Ref<Object>& h) { return !h || h.Get() == holder; });
}
void InputSystem::MakeCurrent() { current = this; }

void InputSystem::BeginFrame() {
  wentDown.fill(false);
  wentUp.fill(false);
  pointers.clear();
  text.clear();
  if (backend) backend->Poll(*this);
}

void InputSystem::PressKey(KeyCode key) {
  if (key == KeyCode::None) return;
  // Key repeat from the OS arrives as further presses; only the first one counts as "down".
  if (!held[Index(key)]) wentDown[Index(key)] = true;
  held[Index(key)] = true;
}

void InputSystem::ReleaseKey(KeyCode key) {
  if (key == KeyCode::None) return;
  // A press and release within one frame leave both flags set and the key not held.
  if (held[Index(key)]) wentUp[Index(key)] = true;
  held[Index(key)] = false;
}

void InputSystem::AddPointerEvent(PointerEvent event) { pointers.push_back(std::move(event)); }

}  // namespace engine
