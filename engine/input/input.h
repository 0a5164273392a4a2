#pragma once
// Keyboard and pointer input as game code reads it, and the system that fills it each frame from
// a backend (live SDL events or a replay script).

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

// SDL's event type, declared as SDL declares it (the header is not needed here).
union SDL_Event;

namespace engine {

class Engine;

/// Keys the game reads. `None` is never pressed.
enum class KeyCode { None, Left, Right, A, D, Space, Q, E, Escape };

/// One pointer happening of this frame.
struct PointerEvent {
  enum class Kind { Down, Up, Move, Click };
  Kind kind = Kind::Down;
  /// 0 = mouse, 1 and up = touch fingers (stable while the finger is down).
  int pointerId = 0;
  /// Window pixels, origin at the top-left corner, y growing downwards.
  Vector2 screenPosition;
  /// Set by scripted events that address a UI element by object name; empty for live events.
  std::string targetObject;
};

/// Read-only view of this frame's input. Without an InputSystem everything reads as released.
struct Input {
  /// "Horizontal": -1 (A or Left), +1 (D or Right), 0 for none or both directions. Other names: 0.
  static float GetAxisRaw(std::string_view axis);
  /// The key is held now.
  static bool GetKey(KeyCode key);
  /// The key went down during this frame (true in that frame only).
  static bool GetKeyDown(KeyCode key);
  /// The key went up during this frame (true in that frame only).
  static bool GetKeyUp(KeyCode key);
  /// Pointer events of this frame, in the order they happened.
  static const std::vector<PointerEvent>& PointerEvents();
  /// Text typed during this frame (UTF-8); a backspace reads as '\b', Enter as '\n'.
  static const std::string& inputString();

  /// While something modal (a dialog, an advertisement) holds the keyboard, every read above
  /// sees the keys released and no text, so the game behind it stands still. `holder` keeps it
  /// until it releases it or is destroyed; the newest living holder is the one that reads.
  static void TakeKeyboard(Object* holder);
  static void ReleaseKeyboard(const Object* holder);
  /// The key went down this frame, as `reader` sees it: true only while nobody holds the
  /// keyboard or `reader` is its newest holder.
  static bool GetKeyDownAs(const Object* reader, KeyCode key);
};

class InputSystem;

/// Where a frame's raw input comes from. Poll runs once per frame, at the system's BeginFrame,
/// and reports what happened through the system's Press/Release/AddPointerEvent calls.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void Poll(InputSystem& input) = 0;
};

/// Per-frame key and pointer state behind the Input facade. The newest InputSystem is the one
/// Input reads; it joins the engine's frame on construction and leaves it on destruction.
class InputSystem : public EngineSystem {
 public:
  InputSystem(Engine& engine, std::unique_ptr<InputBackend> backend);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  /// Clears last frame's down/up flags and pointer events, then polls the backend.
  void BeginFrame() override;

  /// Marks the key held; it reads as "down" this frame unless it was already held.
  void PressKey(KeyCode key);
  /// Marks the key released; it reads as "up" this frame unless it was not held.
  void ReleaseKey(KeyCode key);
  /// Appends a pointer event to this frame's list.
  void AddPointerEvent(PointerEvent event);
  /// Appends typed text to this frame's input string.
  void AddText(std::string_view typed) { text += typed; }

  bool Held(KeyCode key) const { return held[Index(key)]; }
  bool WentDown(KeyCode key) const { return wentDown[Index(key)]; }
  bool WentUp(KeyCode key) const { return wentUp[Index(key)]; }
  const std::vector<PointerEvent>& Pointers() const { return pointers; }
  const std::string& Text() const { return text; }

  /// Whether `reader` (null: the game) sees the keyboard now; see Input::TakeKeyboard.
  bool KeyboardReadBy(const Object* reader) const;
  void TakeKeyboard(Object* holder);
  void ReleaseKeyboard(const Object* holder);

  Engine& Owner() const { return engine; }
  /// The system Input reads, or null.
  static InputSystem* Current();
  /// Makes this the system Input reads (tests that run several worlds in one process).
  void MakeCurrent();

 private:
  static constexpr std::size_t kKeyCount = static_cast<std::size_t>(KeyCode::Escape) + 1;
  static std::size_t Index(KeyCode key) { return static_cast<std::size_t>(key); }

  Engine& engine;
  std::unique_ptr<InputBackend> backend;
  std::array<bool, kKeyCount> held{};
  std::array<bool, kKeyCount> wentDown{};
  std::array<bool, kKeyCount> wentUp{};
  std::vector<PointerEvent> pointers;
  std::string text;
  std::vector<Ref<Object>> keyboardHolders;  // oldest first
  InputSystem* previous = nullptr;
};

/// Parses a key name as written in scripts ("Left", "Space", ...); None when unknown.
KeyCode KeyCodeFromName(std::string_view name);

/// The application pause of a desktop window: minimising (or hiding) the window pauses the
/// application, restoring it resumes it, each once (Engine::SetApplicationPaused). The focus moving
/// to another window does not: the game stays in view and plays on.
class WindowPause {
 public:
  /// Acts on `event` when it is a window event; true when it was one.
  bool Handle(const SDL_Event& event, Engine& engine);

 private:
  bool paused = false;
};

/// Live backend: drains the SDL event queue. Keyboard keys, the left mouse button (pointer 0) and
/// touch fingers (pointers 1 and up, positions in window pixels); closing the window requests quit.
/// SDL's video subsystem must be initialised by the window owner.
class LiveInput : public InputBackend {
 public:
  void Poll(InputSystem& input) override;

 private:
  std::vector<long long> fingers;  // SDL finger id per pointer slot (index + 1 = pointer id)
  int PointerIdForFinger(long long fingerId, bool create);
  WindowPause pause;
};

/// Replay backend: the --input script. Lines are `FRAME VERB [ARG]`; a `#` at the start of a line
/// or after a blank starts a comment.
/// Verbs: down KEY, up KEY, tap KEY, pointer-down NAME, pointer-up NAME, click NAME, pause,
/// resume, quit. FRAME counts frames of the run from 1 (Engine::FrameCount()); the events of
/// frame N are applied at that frame's BeginFrame. NAME is the rest of the line, trimmed.
class ScriptedInput : public InputBackend {
 public:
  /// One scheduled action.
  struct Step {
    enum class Verb { Down, Up, PointerDown, PointerUp, Click, Pause, Resume, Quit };
    long frame = 0;
    Verb verb = Verb::Down;
    KeyCode key = KeyCode::None;
    std::string target;
  };

  /// Reads and parses a script file. Throws std::runtime_error "FILE:LINE: message" for a bad
  /// line and "FILE: cannot open: REASON" when it is missing, no regular file or over 16 MiB.
  static std::unique_ptr<ScriptedInput> FromFile(const std::string& path);
  /// Parses script text; `sourceName` stands for FILE in error messages.
  static std::unique_ptr<ScriptedInput> FromText(std::string_view text, const std::string& sourceName);

  /// Steps sorted by frame, in script order within a frame; `tap` is a Down and an Up in the next
  /// frame that comes before that frame's other steps (so `5 tap D` then `6 down D` leaves D held).
  const std::vector<Step>& Steps() const { return steps; }
  void Poll(InputSystem& input) override;

 private:
  explicit ScriptedInput(std::vector<Step> steps);
  std::vector<Step> steps;
  std::size_t next = 0;
};

}  // namespace engine
