/*
 * Computes where a UI element lies in window pixels. SpaceOf recurses up to the root canvas,
 * starts there from CanvasSpace::Window and applies Child for each RectTransform on the way back
 * down; ScreenRectangle then converts the result with ToScreen. No result is cached here, so each
 * call follows the current window size and field values.
 */
#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace engine {

CanvasSpace CanvasSpace::Window() {
  CanvasSpace s;
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // The smaller ratio keeps the whole reference area visible: a 1920x720 window gives min(1.5, 1)
  // = 1, so the canvas becomes 1920 by 720 units.
  s.scale = std::min(w / kReferenceWidth, h / kReferenceHeight);
  // A zero-sized window would otherwise divide by zero below.
  if (s.scale <= 0) s.scale = 1;
  s.windowHeight = h;
  s.width = w / s.scale;
  s.height = h / s.scale;
  return s;
}

CanvasSpace CanvasSpace::Child(const RectTransform& rect) const {
  CanvasSpace c = *this;
  float minX = x + width * rect.anchorMin.x, maxX = x + width * rect.anchorMax.x;
  float minY = y + height * rect.anchorMin.y, maxY = y + height * rect.anchorMax.y;
  c.width = maxX - minX + rect.sizeDelta.x;
  c.height = maxY - minY + rect.sizeDelta.y;
  float pivotX = minX + (maxX - minX) * rect.pivot.x + rect.anchoredPosition.x;
  float pivotY = minY + (maxY - minY) * rect.pivot.y + rect.anchoredPosition.y;
  c.x = pivotX - c.width * rect.pivot.x;
  c.y = pivotY - c.height * rect.pivot.y;
  return c;
}

namespace {

// The canvas space of an object: the window at a root canvas (or at the top of the hierarchy),
// laid out through every RectTransform on the way down.
CanvasSpace SpaceOf(const GameObject* object) {
  const GameObject* parent = object->ParentObject();
  bool root = !parent || (object->GetComponent<Canvas>() && !parent->GetComponentInParent<Canvas>());
  // A RectTransform on the root itself is not applied.
  if (root) return CanvasSpace::Window();
  CanvasSpace space = SpaceOf(parent);
  if (auto* rect = object->GetComponent<RectTransform>()) return space.Child(*rect);
  return space;
}

}  // namespace

ScreenRect RectTransform::ScreenRectangle() const { return SpaceOf(gameObject()).ToScreen(); }

void RectTransform::Describe(TypeBuilder<RectTransform>& b) {
  b.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
