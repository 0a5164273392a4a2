/*
 * Draws a text centred on its object's world position, sized by the camera's zoom, with an
 * optional drop shadow, and skips it when empty, transparent or far off the screen.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/ui/text_shaper.h"
#include "engine/ui/ui.h"

namespace engine {

void TextMesh::Draw(Painter& painter, const CameraView& view) const {
  if (text.empty()) return;
  float alpha = 1;
  // The text fades with a sprite on the same object: alphas of 0.5 and 0.5 leave 0.25.
  if (const auto* sprite = gameObject()->GetComponent<SpriteRenderer>())
    alpha = sprite->color().a * sprite->materialColor().a;
  if (alpha <= 0) return;
  int pixelSize = static_cast<int>(std::lround(characterSize * view.pixelsPerUnit));
  if (pixelSize <= 0) return;
  Vector3 p = transform()->position();
  Vector2 at = view.ToScreen({p.x, p.y});
  // Nothing to do for a text far off the screen (a line is never wider than the window).
  if (at.x < -view.width || at.x > 2.0f * view.width || at.y < -pixelSize || at.y > view.height + pixelSize) return;
  Painter::CachedTexture t = RenderedText(painter, text, pixelSize, 0, TextAlignment::Center);
  if (!t.texture) return;
  float x = std::round(at.x - t.width * 0.5f), y = std::round(at.y - t.height * 0.5f);
  auto w = static_cast<float>(t.width), h = static_cast<float>(t.height);
  if (shadowColor.a > 0) {
    // The shadow offset grows with the text, 2 pixels at size 32, and is never under 1.
    float step = std::max(1.0f, std::round(pixelSize / 16.0f));
    painter.DrawTexture(t.texture, x + step, y + step, w, h,
                        {shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * alpha});
  }
  // Drawn after the shadow so that it covers it.
  painter.DrawTexture(t.texture, x, y, w, h, {color.r, color.g, color.b, color.a * alpha});
}

void TextMesh::Describe(TypeBuilder<TextMesh>& b) {
  b.Field("text", &TextMesh::text)
      .Field("characterSize", &TextMesh::characterSize)
      .Field("color", &TextMesh::color)
      .Field("shadowColor", &TextMesh::shadowColor)
      .Field<int>("sortingOrder", &TextMesh::sortingOrder);
}

}  // namespace engine
