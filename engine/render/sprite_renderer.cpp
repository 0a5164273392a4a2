/*
 * Draws a sprite as a flat convex shape or, when it has an image, as one or more textured quads.
 * Draw works out the colour, stops if it is fully transparent, then picks one of the two paths.
 * Both start from points in the object's local plane, put them through its transform, add the
 * parallax shift and have the camera view turn them into screen points for the painter.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render.h"

namespace engine {

namespace {

// Also the size of the outline buffer, so it must stay at least 4 for the rectangle.
constexpr int kCircleSegments = 32;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Outline of the shape in the object's local plane, before its transform, written into `out`
// (room for kCircleSegments points); returns the number of points.
size_t LocalOutline(SpriteShape shape, Vector2 size, std::array<Vector2, kCircleSegments>& out) {
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  switch (shape) {
    case SpriteShape::Triangle:
      out[0] = {-hx, -hy};
      out[1] = {hx, -hy};
      out[2] = {0, hy};
      return 3;
    case SpriteShape::Circle:
      for (int i = 0; i < kCircleSegments; ++i) {
        float a = 2 * 3.14159265358979323846f * i / kCircleSegments;
        out[i] = {hx * std::cos(a), hy * std::sin(a)};
      }
      return kCircleSegments;
    case SpriteShape::Rectangle:
      break;
  }
  out[0] = {-hx, -hy};
  out[1] = {hx, -hy};
  out[2] = {hx, hy};
  out[3] = {-hx, hy};
  return 4;
}

// Wholly beyond one edge of the window: nothing of it would show.
bool OffView(const Vector2 (&c)[4], const CameraView& view) {
  // All four corners must lie past the same edge: a large quad with corners past different edges
  // may still cover the window.
  auto all = [&c](auto&& beyond) { return beyond(c[0]) && beyond(c[1]) && beyond(c[2]) && beyond(c[3]); };
  float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
  return all([](Vector2 p) { return p.x < 0; }) || all([w](Vector2 p) { return p.x > w; }) ||
         all([](Vector2 p) { return p.y < 0; }) || all([h](Vector2 p) { return p.y > h; });
}

}  // namespace

// Splits an extent into a tile count and the fraction of the last tile that shows. With tiles of
// 1, an extent of 2.5 gives {3, 0.5} and 3 gives {3, 1}. A zero or negative tile or extent gives
// one full tile.
SpriteRenderer::TileSpan SpriteRenderer::TileRun(float extent, float tile) {
  if (!(tile > 0) || !(extent > 0)) return {1, 1};
  float tiles = extent / tile;
  int whole = static_cast<int>(std::floor(tiles + 1e-4f));  // a rounding error is no sliver
  float rest = tiles - static_cast<float>(whole);
  if (rest > 1e-4f) return {whole + 1, rest};
  if (whole == 0) return {1, tiles};
  return {whole, 1};
}

void SpriteRenderer::Draw(Painter& painter, const CameraView& view) const {
  Color c = Multiply(tint, material);
  if (c.a <= 0) return;
  Animator* animator = gameObject()->GetComponentInParent<Animator>();
  if (image.image) {
    DrawImage(painter, view, c, animator ? animator->WalkFrame(frames) : 0);
    return;
  }
  // Shapes have no walk frames, so an animator shifts them vertically instead.
  float bob = 0;
  if (animator) bob = animator->StrideOffset(size.y * transform()->lossyScale().y, Time::time());
  Vector2 shift = Shift(view);
  std::array<Vector2, kCircleSegments> outline;
  std::span<Vector2> points(outline.data(), LocalOutline(shape, size, outline));
  for (Vector2& p : points) {
    Vector3 world = transform()->TransformPoint(Vector3(p));
    p = view.ToScreen({world.x + shift.x, world.y + bob + shift.y});
  }
  painter.FillConvex(points, c);
}

void SpriteRenderer::DrawImage(Painter& painter, const CameraView& view, Color c, int frame) const {
  SDL_Texture* texture = painter.Texture(*image.image);
  if (!texture) return;
  // At least one cell, so the division below never divides by zero. An image 128 pixels wide with
  // 4 frames has cells of 32, and frame 2 starts at 64.
  int cells = std::max(frames, 1);
  int cellWidth = image.image->width() / cells;
  SDL_Rect source{std::min(frame, cells - 1) * cellWidth, 0, cellWidth, image.image->height()};
  // Tiled: whole tiles of `tileSize` world units from the top-left corner, whatever the object's
  // scale; the last column and the bottom row show only the part of a tile that fits.
  TileSpan across{1, 1}, down{1, 1};
  float tw = size.x, th = size.y;
  if (drawMode == SpriteDrawMode::Tiled) {
    Vector3 scale = transform()->lossyScale();
    float sx = std::abs(scale.x), sy = std::abs(scale.y);
    if (!(sx > 0) || !(sy > 0)) return;
    across = TileRun(size.x * sx, tileSize.x);
    down = TileRun(size.y * sy, tileSize.y);
    // TransformPoint applies the scale again, so it is divided out here. With size 3, scale 2 and
    // tiles of 1, six tiles of 0.5 local units fill the width.
    if (tileSize.x > 0) tw = tileSize.x / sx;
    if (tileSize.y > 0) th = tileSize.y / sy;
  }
  float left = -size.x * 0.5f, top = size.y * 0.5f;
  Vector2 shift = Shift(view);
  auto corner = [&](float x, float y) {
    Vector3 world = transform()->TransformPoint(Vector3(x, y, 0));
    return view.ToScreen({world.x + shift.x, world.y + shift.y});
  };
  for (int row = 0; row < down.count; ++row) {
    bool lastRow = row == down.count - 1;
    // The last row ends exactly on the bottom edge, which also absorbs the rounding error TileRun
    // ignores.
    float y1 = top - row * th, y0 = lastRow ? -top : y1 - th;
    SDL_Rect part = source;
    // Cut by the same fraction as the quad, so a partial tile is not squashed; one pixel is the
    // least.
    if (lastRow) part.h = std::max(1, static_cast<int>(std::lround(source.h * down.last)));
    for (int col = 0; col < across.count; ++col) {
      bool lastCol = col == across.count - 1;
      float x0 = left + col * tw, x1 = lastCol ? -left : x0 + tw;
      if (lastCol) part.w = std::max(1, static_cast<int>(std::lround(source.w * across.last)));
      const Vector2 corners[4] = {corner(x0, y0), corner(x1, y0), corner(x1, y1), corner(x0, y1)};
      if (!OffView(corners, view)) painter.DrawImage(texture, part, corners, c);
    }
  }
}

// Parallax 0 leaves the world position alone and 1 adds the whole camera centre; 0.5 with a centre
// at x = 10 adds 5.
Vector2 SpriteRenderer::Shift(const CameraView& view) const {
  return {view.center.x * parallax.x, view.center.y * parallax.y};
}

// Visible here means active and enabled: a transparent or off-screen sprite still reports true.
void SpriteRenderer::DumpState(nlohmann::json& out) const {
  out["color"] = FieldCodec<Color>::Write(tint);
  out["materialColor"] = FieldCodec<Color>::Write(material);
  out["visible"] = isActiveAndEnabled();
  out["sprite"] = FieldCodec<Sprite>::Write(image);
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& b) {
  b.Field("color", &SpriteRenderer::tint)
      .Field("materialColor", &SpriteRenderer::material)
      .Field("size", &SpriteRenderer::size)
      .Field("shape", &SpriteRenderer::shape)
      .Field<int>("sortingOrder", &SpriteRenderer::sortingOrder)
      .Field("sprite", &SpriteRenderer::image)
      .Field("drawMode", &SpriteRenderer::drawMode)
      .Field("tileSize", &SpriteRenderer::tileSize)
      .Field<int>("frames", &SpriteRenderer::frames)
      .Field("parallax", &SpriteRenderer::parallax);
}

}  // namespace engine
