#pragma once
// Screen-space interface: canvases of anchored rectangles, panels, text labels, buttons, and the
// system that routes pointer presses to them.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine_system.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

namespace engine {

class Engine;
class GameObject;

/// Layout size the UI is designed for; the canvas scales it uniformly to fit the window.
constexpr float kReferenceWidth = 1280;
constexpr float kReferenceHeight = 720;

/// A rectangle in window pixels (origin top-left, y down).
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

/// The rectangle of a UI element, relative to its parent's rectangle, in reference pixels with y
/// up: anchors are fractions of the parent (0..1), the pivot a fraction of this rectangle,
/// anchoredPosition the pivot's offset from the anchor point, sizeDelta the size beyond the
/// anchors' span. A canvas root spans the whole window.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100, 100};

  /// This element's rectangle in window pixels (walks up to the canvas; linear in depth).
  ScreenRect ScreenRectangle() const;

  static void Describe(TypeBuilder<RectTransform>& b);
};

/// Where a UI object's rectangle lies in reference units (y up) of its canvas, and the scale
/// from reference units to window pixels.
struct CanvasSpace {
  float scale = 1;
  float windowHeight = kReferenceHeight;
  /// Rectangle in reference units, y up: (x, y) is the lower-left corner.
  float x = 0, y = 0, width = kReferenceWidth, height = kReferenceHeight;
  ScreenRect ToScreen() const { return {x * scale, windowHeight - (y + height) * scale, width * scale, height * scale}; }
  /// The child rectangle that `rect` lays out inside this one.
  CanvasSpace Child(const RectTransform& rect) const;
  /// The whole window at the current Screen size.
  static CanvasSpace Window();
};

/// One drawable or clickable UI object, in drawing order.
struct UiElement {
  GameObject* object = nullptr;
  ScreenRect rect;
  /// Under a non-interactable button: drawn greyed.
  bool greyed = false;
  /// Multiplies the element's image colour: an interactable button under the mouse or held
  /// down is drawn a little darker.
  Color tint{1, 1, 1, 1};
};

/// Root of a UI tree: its object and descendants with RectTransforms are drawn over the world,
/// in hierarchy order (later on top). Canvases draw in ascending sortingOrder. A canvas under
/// another canvas is part of that one's tree.
class Canvas : public Behaviour, public ScreenOverlay {
 public:
  Canvas() : ScreenOverlay(static_cast<const Component&>(*this)) {}
  int sortingOrder = 0;

  int OverlayOrder() const override { return sortingOrder; }
  void DrawOverlay(Painter& painter) override;
  /// Active elements of this canvas's tree in drawing order; empty for a nested canvas.
  std::vector<UiElement> Elements() const;
  /// The same into `out` (cleared first), which keeps its capacity.
  void CollectElements(std::vector<UiElement>& out) const;
  /// Active, enabled root canvases, bottom first.
  static std::vector<Canvas*> RootCanvases();
  /// The colour an element's `c` is drawn in, greyed (on or under a non-interactable button) or not.
  static Color Shown(Color c, bool greyed);

  static void Describe(TypeBuilder<Canvas>& b);

 private:
  std::vector<UiElement> drawList;  // reused every frame
};

/// A filled rectangle: panels and button backgrounds.
class Image : public Behaviour {
 public:
  Color color = Color::white();

  void DumpState(nlohmann::json& out) const override;
  static void Describe(TypeBuilder<Image>& b);
};

enum class TextAlignment { Left, Center, Right };

template <>
struct FieldCodec<TextAlignment> {
  /// "Left", "Center" or "Right".
  static void Read(const nlohmann::json& j, TextAlignment& out, LoadContext& ctx);
  static nlohmann::json Write(TextAlignment a);
};

/// A text label in UTF-8, centred vertically in its rectangle and wrapped at spaces to its width.
/// Persian is shaped with joined letters and laid out right to left (Noto Sans Arabic); Latin
/// letters and digits inside it keep their order (DejaVu Sans). Rendered text is cached, so an
/// unchanged label costs one texture copy per frame.
class Text : public Behaviour {
 public:
  const std::string& text() const { return value; }
  void SetText(std::string t) { value = std::move(t); }
  /// Reference pixels.
  int fontSize = 28;
  Color color = Color::white();
  TextAlignment alignment = TextAlignment::Center;

  void DumpState(nlohmann::json& out) const override;
  static void Describe(TypeBuilder<Text>& b);

 private:
  std::string value;
};

/// A line of text in the world, centred on its object, `characterSize` world units tall. On an
/// object whose sprite renderer it is drawn over (a sign), it takes that sprite's alpha, so it
/// fades out with it.
class TextMesh : public Renderer {
 public:
  std::string text;
  float characterSize = 0.3f;
  Color color{0, 0, 0, 1};
  /// A copy of the text drawn under it, a step down and to the right, so light text reads on a
  /// surface that has light parts too; none while its alpha is 0.
  Color shadowColor{0, 0, 0, 0};

  void Draw(Painter& painter, const CameraView& view) const override;
  static void Describe(TypeBuilder<TextMesh>& b);
};

/// Listeners of a click. Each runs inside the error boundary: a throwing listener logs an error
/// and the others still run.
class ClickEvent {
 public:
  void AddListener(std::function<void()> listener) { listeners.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners.clear(); }
  int ListenerCount() const { return static_cast<int>(listeners.size()); }
  /// Runs the listeners present when it starts, in the order added. `owner` names the call site
  /// in error lines.
  void Invoke(const Component* owner = nullptr);

 private:
  std::vector<std::function<void()>> listeners;
};

/// A clickable element. Not interactable: clicks are ignored and the element is drawn greyed.
class Button : public Behaviour {
 public:
  ClickEvent onClick;
  bool interactable() const { return canInteract; }
  void SetInteractable(bool value) { canInteract = value; }
  /// The mouse is over it (kept by the EventSystem; drawn with a hover tint).
  bool highlighted() const { return isHighlighted; }
  /// A pointer went down on it and has not been released (drawn with a pressed tint).
  bool pressed() const { return pressCount > 0; }

  void DumpState(nlohmann::json& out) const override;
  static void Describe(TypeBuilder<Button>& b);

 private:
  friend class EventSystem;
  bool canInteract = true;
  bool isHighlighted = false;
  int pressCount = 0;  // pointers holding it down
};

/// What a pointer handler learns about the press.
struct PointerEventData {
  int pointerId = 0;
  /// Window pixels (y down).
  Vector2 position;
  /// The object the pointer went down on.
  GameObject* pointerPress = nullptr;
};

/// Implemented by components (next to Behaviour) that want pointer presses on their object.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

/// Routes each frame's pointer events (engine/input) at BeginFrame; add it after the
/// InputSystem. A press goes to the topmost UI element under the pointer (or, for scripted
/// events, the active object of that name), handed up the hierarchy to the nearest object with a
/// pointer handler or button. Every enabled handler there gets it. The release goes to the object
/// pressed; a click follows when the release lands on that same object, reaching its click
/// handlers and its button (when interactable). Each pointer id is tracked on its own.
class EventSystem : public EngineSystem {
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  void BeginFrame() override;
  /// The object that takes pointer events at a window position, or nullptr.
  static GameObject* TargetAt(Vector2 screenPosition);
  /// Where `object` is drawn in the window, when it is a drawn UI element; scripted events by
  /// name press at its centre.
  static std::optional<ScreenRect> DrawnRect(const GameObject* object);
  /// The object pointer `pointerId` is pressing, or nullptr.
  GameObject* Pressed(int pointerId) const;

 private:
  void Click(GameObject* target, PointerEventData& data);
  /// Moves the mouse's highlight to `over`'s button (none when null).
  void Hover(GameObject* over);
  Engine& engine;
  std::map<int, Ref<GameObject>> presses;
  Ref<GameObject> hovered;  // under the mouse at its last event
  // What each pointer's release clicked this frame, so a scripted Click that follows its own
  // Down and Up does not click twice.
  std::map<int, Ref<GameObject>> clickedThisFrame;
};

/// Registers Canvas, RectTransform, Image, Text and Button with their designer fields.
void RegisterUiComponents();

}  // namespace engine
