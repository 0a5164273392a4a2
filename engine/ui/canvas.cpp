/*
 * Turns the object tree under a canvas into a flat list of screen rectangles, then paints their
 * images and texts. Collect walks parents before children, so later entries lie on top; drawing
 * follows that order, and EventSystem takes the last hit in it as the topmost. A canvas below
 * another enabled canvas yields no elements itself, because the outer one's walk already includes
 * them.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

// An interactable button under the mouse, and one held down.
constexpr Color kHoverTint{0.88f, 0.88f, 0.88f, 1};
constexpr Color kPressedTint{0.7f, 0.7f, 0.7f, 1};

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToSrgb(float l) { return l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1 / 2.4f) - 0.055f; }

}  // namespace

// The weights apply to linear light, hence the conversion there and back. Pure red has luminance
// 0.2126 and becomes a grey of about 0.5; white stays white.
Color Canvas::Shown(Color c, bool greyed) {
  if (!greyed) return c;
  // A non-interactable button loses its colour but keeps each part's luminance, so its label
  // reads against it exactly as well as when it is live.
  float luminance = 0.2126f * ToLinear(c.r) + 0.7152f * ToLinear(c.g) + 0.0722f * ToLinear(c.b);
  float grey = ToSrgb(luminance);
  return {grey, grey, grey, c.a};
}

namespace {

bool Enabled(const Behaviour* b) { return b && b->enabled(); }

bool IsElement(const GameObject* o) {
  return Enabled(o->GetComponent<Image>()) || Enabled(o->GetComponent<Text>()) || Enabled(o->GetComponent<Button>());
}

void Collect(GameObject* object, const CanvasSpace& space, bool greyed, std::vector<UiElement>& out) {
  const Button* button = object->GetComponent<Button>();
  // Greying passes down to all descendants, while the hover or press tint below stays with the
  // button's own object.
  greyed = greyed || (Enabled(button) && !button->interactable());
  Color tint{1, 1, 1, 1};
  if (Enabled(button) && !greyed) tint = button->pressed() ? kPressedTint : button->highlighted() ? kHoverTint : tint;
  // An enabled button counts even without an image or text, so it can still be hit by the pointer.
  if (object->GetComponent<RectTransform>() && IsElement(object)) out.push_back({object, space.ToScreen(), greyed, tint});
  for (Transform* child : object->transform()->children()) {
    GameObject* c = child->gameObject();
    if (!c->activeSelf()) continue;
    const RectTransform* rect = c->GetComponent<RectTransform>();
    // A child without a RectTransform is no element itself but hands its parent's space on to its
    // own children.
    Collect(c, rect ? space.Child(*rect) : space, greyed, out);
  }
}

void DrawText(Painter& painter, const Text& text, const ScreenRect& rect, bool greyed, float scale) {
  int pixelSize = std::max(1, static_cast<int>(std::lround(text.fontSize * scale)));
  int wrap = std::max(0, static_cast<int>(rect.width));
  Painter::CachedTexture t = RenderedText(painter, text.text(), pixelSize, wrap, text.alignment);
  if (!t.texture) return;
  float x = rect.x;
  if (text.alignment == TextAlignment::Center) x = rect.x + (rect.width - t.width) * 0.5f;
  if (text.alignment == TextAlignment::Right) x = rect.x + rect.width - t.width;
  // Centred vertically whatever the alignment; the position is rounded below so that the texture
  // lands on whole pixels.
  float y = rect.y + (rect.height - t.height) * 0.5f;
  Color tint = Canvas::Shown(text.color, greyed);
  painter.DrawTexture(t.texture, std::round(x), std::round(y), static_cast<float>(t.width), static_cast<float>(t.height),
                      tint);
}

}  // namespace

std::vector<UiElement> Canvas::Elements() const {
  std::vector<UiElement> out;
  CollectElements(out);
  return out;
}

// Checks that the object is active but not that this canvas is enabled; RootCanvases filters on
// that.
void Canvas::CollectElements(std::vector<UiElement>& out) const {
  out.clear();
  GameObject* root = gameObject();
  if (!root->activeInHierarchy()) return;
  for (GameObject* p = root->ParentObject(); p; p = p->ParentObject())
    if (Enabled(p->GetComponent<Canvas>())) return;  // drawn as part of the outer canvas
  Collect(root, CanvasSpace::Window(), false, out);
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return out;
  for (GameObject* o : engine->Objects()) {
    Canvas* c = o->GetComponent<Canvas>();
    if (!c || !c->isActiveAndEnabled()) continue;
    bool nested = false;
    for (GameObject* p = o->ParentObject(); p && !nested; p = p->ParentObject()) nested = Enabled(p->GetComponent<Canvas>());
    if (!nested) out.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the engine's object order from frame to
  // frame.
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::DrawOverlay(Painter& painter) {
  float scale = CanvasSpace::Window().scale;
  // Refills the same list on each draw, which reuses its memory.
  CollectElements(drawList);
  for (const UiElement& e : drawList) {
    const Image* image = e.object->GetComponent<Image>();
    if (Enabled(image)) {
      // A pressed white image is drawn at 0.7 grey; the text below takes no tint, only the
      // greying.
      Color c = e.greyed ? Shown(image->color, true) : Multiply(image->color, e.tint);
      painter.FillRect(e.rect.x, e.rect.y, e.rect.width, e.rect.height, c);
    }
    const Text* text = e.object->GetComponent<Text>();
    if (Enabled(text) && !text->text().empty()) DrawText(painter, *text, e.rect, e.greyed, scale);
  }
}

void Canvas::Describe(TypeBuilder<Canvas>& b) { b.Field("sortingOrder", &Canvas::sortingOrder); }

}  // namespace engine
