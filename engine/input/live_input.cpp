/*
 * Turns queued SDL events into key, text and pointer reports for the InputSystem, and window
 * events into application pauses. LiveInput::Poll drains the whole queue at each call, offers
 * every event to WindowPause first and sorts the rest by type. Between calls only the finger slots
 * and the paused flag are kept, which lets a finger hold one pointer id from touch to lift.
 */
#include <SDL.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace engine {

namespace {

// Marks an entry of fingers whose finger has lifted, so a later touch can take it over.
constexpr long long kFreeSlot = -1;

// Physical key positions, so A/D stay where they are under any keyboard layout (Persian included).
KeyCode KeyFromScancode(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LEFT: return KeyCode::Left;
    case SDL_SCANCODE_RIGHT: return KeyCode::Right;
    case SDL_SCANCODE_A: return KeyCode::A;
    case SDL_SCANCODE_D: return KeyCode::D;
    case SDL_SCANCODE_SPACE: return KeyCode::Space;
    case SDL_SCANCODE_Q: return KeyCode::Q;
    case SDL_SCANCODE_E: return KeyCode::E;
    case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
    default: return KeyCode::None;
  }
}

// Touch positions arrive normalised to 0..1 of the window.
Vector2 FingerToWindow(const SDL_TouchFingerEvent& finger) {
  SDL_Window* window = SDL_GetWindowFromID(finger.windowID);
  if (!window) window = SDL_GetKeyboardFocus();
  // Without a window the size stays 0 by 0 and the touch lands at the origin. Otherwise x = 0.25
  // in a window 800 wide becomes 200.
  int width = 0, height = 0;
  if (window) SDL_GetWindowSize(window, &width, &height);
  return {finger.x * static_cast<float>(width), finger.y * static_cast<float>(height)};
}

PointerEvent MakePointer(PointerEvent::Kind kind, int id, Vector2 position) {
  PointerEvent event;
  event.kind = kind;
  event.pointerId = id;
  event.screenPosition = position;
  return event;
}

}  // namespace

bool WindowPause::Handle(const SDL_Event& event, Engine& engine) {
  if (event.type != SDL_WINDOWEVENT) return false;
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      // The assignment is also the argument, so flag and engine change together. When a minimise
      // is followed by a hide, the flag lets only the first through.
      if (!paused) engine.SetApplicationPaused(paused = true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      if (paused) engine.SetApplicationPaused(paused = false);
      break;
    default:
      break;
  }
  // True even for window events that change nothing here, so Poll skips its own switch for them.
  return true;
}

// Looks for a known finger first, then reuses the lowest free slot before growing the list. With
// fingers on pointers 1 and 2, lifting the first frees 1 for the next new touch. When `create` is
// false an unknown finger gives 0, the mouse's id, which the callers read as not found.
int LiveInput::PointerIdForFinger(long long fingerId, bool create) {
  for (std::size_t i = 0; i < fingers.size(); ++i)
    if (fingers[i] == fingerId) return static_cast<int>(i) + 1;
  if (!create) return 0;
  for (std::size_t i = 0; i < fingers.size(); ++i) {
    if (fingers[i] == kFreeSlot) {
      fingers[i] = fingerId;
      return static_cast<int>(i) + 1;
    }
  }
  fingers.push_back(fingerId);
  return static_cast<int>(fingers.size());
}

void LiveInput::Poll(InputSystem& input) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (pause.Handle(event, input.Owner())) continue;
    switch (event.type) {
      case SDL_QUIT:
        input.Owner().RequestQuit();
        break;
      case SDL_KEYDOWN:
        input.PressKey(KeyFromScancode(event.key.keysym.scancode));
        // SDL sends no text event for Backspace or Enter, so their characters are added here. Key
        // repeats arrive as further key-down events, and each adds its character again.
        if (event.key.keysym.scancode == SDL_SCANCODE_BACKSPACE) input.AddText("\b");
        if (event.key.keysym.scancode == SDL_SCANCODE_RETURN) input.AddText("\n");
        break;
      case SDL_TEXTINPUT:
        input.AddText(event.text.text);
        break;
      case SDL_KEYUP:
        input.ReleaseKey(KeyFromScancode(event.key.keysym.scancode));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL also reports touches as mouse clicks; the finger events below already carry them.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        auto kind = event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up;
        input.AddPointerEvent(MakePointer(kind, 0, {static_cast<float>(event.button.x), static_cast<float>(event.button.y)}));
        break;
      }
      case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        input.AddPointerEvent(MakePointer(PointerEvent::Kind::Move, 0,
                                          {static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}));
        break;
      case SDL_FINGERDOWN:
        input.AddPointerEvent(MakePointer(PointerEvent::Kind::Down, PointerIdForFinger(event.tfinger.fingerId, true),
                                          FingerToWindow(event.tfinger)));
        break;
      case SDL_FINGERMOTION: {
        int id = PointerIdForFinger(event.tfinger.fingerId, false);
        // A finger whose touch-down was not handled here has no id; its moves are dropped, as id 0
        // would report them as the mouse.
        if (id != 0) input.AddPointerEvent(MakePointer(PointerEvent::Kind::Move, id, FingerToWindow(event.tfinger)));
        break;
      }
      case SDL_FINGERUP: {
        int id = PointerIdForFinger(event.tfinger.fingerId, false);
        if (id == 0) break;
        input.AddPointerEvent(MakePointer(PointerEvent::Kind::Up, id, FingerToWindow(event.tfinger)));
        // Marked free instead of erased: erasing would shift the later entries and change the ids
        // of fingers still down.
        fingers[static_cast<std::size_t>(id - 1)] = kFreeSlot;
        break;
      }
      default:
        break;
    }
  }
}

}  // namespace engine
