/*
 * Paints shapes by asking, for a grid of sample points in each pixel, whether the point is inside.
 * The shape methods supply a bounding box and an inside test, and Fill does the clipping, coverage
 * and blending for them all. Pixels are held as premultiplied floats, and ToSurface turns them
 * into straight 8-bit colour at the end. Later calls paint over earlier ones, so the order of
 * calls shapes the picture.
 */
#include "tools/art/canvas.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace art {

namespace {

constexpr int kSamples = 4;  // per pixel side

float DistanceToSegment(Point p, Point a, Point b) {
  float dx = b.x - a.x, dy = b.y - a.y;
  float len2 = dx * dx + dy * dy;
  // The projection is clamped to the segment, which gives lines their round ends. A segment of
  // zero length takes t = 0 and measures the distance to a, avoiding a division by zero.
  float t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0f, 1.0f) : 0;
  float ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
  return std::sqrt(ex * ex + ey * ey);
}

// Adding 0.5 rounds to the nearest value: 0.5 becomes 128. Clamping first keeps the result within
// 0 to 255.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

Rgba Rgba::Mix(Rgba o, float t) const {
  return {r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t};
}

Canvas::Canvas(int width, int height) : w(width), h(height), pixels(static_cast<size_t>(width * height) * 4, 0.0f) {}

void Canvas::Fill(float x0, float y0, float x1, float y1, const Inside& inside, const Shade& shade) {
  // The box is rounded outwards to whole pixels and cut to the image: 2.3 to 5.1 covers pixels 2
  // to 5. A box wholly outside leaves the loops empty.
  int px0 = std::max(0, static_cast<int>(std::floor(x0))), py0 = std::max(0, static_cast<int>(std::floor(y0)));
  int px1 = std::min(w, static_cast<int>(std::ceil(x1))), py1 = std::min(h, static_cast<int>(std::ceil(y1)));
  for (int y = py0; y < py1; ++y) {
    for (int x = px0; x < px1; ++x) {
      int hits = 0;
      // Samples sit at 0.125, 0.375, 0.625 and 0.875 along each side of the pixel.
      for (int j = 0; j < kSamples; ++j)
        for (int i = 0; i < kSamples; ++i)
          hits += inside(x + (i + 0.5f) / kSamples, y + (j + 0.5f) / kSamples);
      if (hits == 0) continue;
      Rgba c = shade(x + 0.5f, y + 0.5f);
      // Coverage scales the alpha: an opaque colour with 8 of 16 hits is laid on at 0.5.
      float alpha = c.a * hits / (kSamples * kSamples);
      float* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      // Source over destination, premultiplied: red at alpha 0.5 over opaque blue gives (0.5, 0,
      // 0.5, 1).
      p[0] = c.r * alpha + p[0] * (1 - alpha);
      p[1] = c.g * alpha + p[1] * (1 - alpha);
      p[2] = c.b * alpha + p[2] * (1 - alpha);
      p[3] = alpha + p[3] * (1 - alpha);
    }
  }
}

void Canvas::Fill(float x0, float y0, float x1, float y1, const Inside& inside, Rgba color) {
  Fill(x0, y0, x1, y1, inside, [color](float, float) { return color; });
}

void Canvas::Polygon(const std::vector<Point>& pts, Rgba color) {
  if (pts.size() < 3) return;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (Point p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  Fill(x0, y0, x1 + 1, y1 + 1, [&pts](float x, float y) {
    bool in = false;
    // Even-odd rule: each edge crossed to the right of the point flips the result, so areas
    // covered twice become holes. The first test skips horizontal edges, which also keeps the
    // division from meeting zero.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      if ((pts[i].y > y) != (pts[j].y > y) &&
          x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x)
        in = !in;
    }
    return in;
  }, color);
}

void Canvas::Ellipse(Point c, float rx, float ry, Rgba color) {
  Fill(c.x - rx, c.y - ry, c.x + rx + 1, c.y + ry + 1, [c, rx, ry](float x, float y) {
    float dx = (x - c.x) / rx, dy = (y - c.y) / ry;
    return dx * dx + dy * dy <= 1;
  }, color);
}

void Canvas::Rect(float x, float y, float width, float height, Rgba color) {
  Fill(x, y, x + width, y + height, [=](float px, float py) {
    return px >= x && px < x + width && py >= y && py < y + height;
  }, color);
}

void Canvas::RoundRect(float x, float y, float width, float height, float radius, Rgba color) {
  Fill(x, y, x + width, y + height, [=](float px, float py) {
    // Finds the nearest point of the rectangle shrunk by the radius, so only the corners are cut
    // round. The radius must not exceed half the shorter side, as std::clamp needs its bounds in
    // order.
    float cx = std::clamp(px, x + radius, x + width - radius), cy = std::clamp(py, y + radius, y + height - radius);
    float dx = px - cx, dy = py - cy;
    return px >= x && px < x + width && py >= y && py < y + height && dx * dx + dy * dy <= radius * radius;
  }, color);
}

void Canvas::Line(Point a, Point b, float width, Rgba color) {
  float r = width * 0.5f;
  Fill(std::min(a.x, b.x) - r, std::min(a.y, b.y) - r, std::max(a.x, b.x) + r + 1, std::max(a.y, b.y) + r + 1,
       [a, b, r](float x, float y) { return DistanceToSegment({x, y}, a, b) <= r; }, color);
}

void Canvas::Stroke(const std::vector<Point>& pts, float width, Rgba color, bool closed) {
  if (pts.empty()) return;
  float r = width * 0.5f;
  float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
  for (Point p : pts) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  // One fill for the whole path, so overlapping segments do not darken their joins.
  Fill(x0 - r, y0 - r, x1 + r + 1, y1 + r + 1, [&pts, r, closed](float x, float y) {
    size_t n = pts.size();
    for (size_t i = 0; i + 1 < n; ++i)
      if (DistanceToSegment({x, y}, pts[i], pts[i + 1]) <= r) return true;
    // A single point has no segment and paints nothing, closed or not.
    return closed && n > 1 && DistanceToSegment({x, y}, pts[n - 1], pts[0]) <= r;
  }, color);
}

void Canvas::VerticalGradient(float x, float y, float width, float height, Rgba top, Rgba bottom) {
  Fill(x, y, x + width, y + height, [=](float px, float py) {
    // The mix depends on the pixel centre: at height 10 the first row has t = 0.05, not 0.
    return px >= x && px < x + width && py >= y && py < y + height;
  }, [=](float, float py) { return top.Mix(bottom, std::clamp((py - y) / height, 0.0f, 1.0f)); });
}

SDL_Surface* Canvas::ToSurface() const {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) return nullptr;
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<Uint8*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    for (int x = 0; x < w; ++x) {
      const float* p = &pixels[(static_cast<size_t>(y) * w + x) * 4];
      float a = p[3];
      Uint8* out = row + x * 4;
      // The surface holds straight alpha, so colour is divided by alpha: (0.5, 0, 0, 0.5) becomes
      // 255, 0, 0, 128. Fully transparent pixels get 0 instead of a division by zero.
      out[0] = Byte(a > 0 ? p[0] / a : 0);
      out[1] = Byte(a > 0 ? p[1] / a : 0);
      out[2] = Byte(a > 0 ? p[2] / a : 0);
      out[3] = Byte(a);
    }
  }
  return s;
}

}  // namespace art
