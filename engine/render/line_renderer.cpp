/*
 * Draws a polyline as one batch of triangles, two per piece, with width and colour blended from
 * start to end. Draw first flattens the points to XY and lifts them off the floor if one is set,
 * then measures the length along them, then builds the pieces in screen space. Its work buffers
 * are members reused from call to call.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/render/render.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  if (count < 0) count = 0;
  // Added points copy the last one, so until they are set they form zero-length pieces that Draw
  // skips.
  Vector3 fill = points.empty() ? Vector3::zero() : points.back();
  points.resize(static_cast<size_t>(count), fill);
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) throw std::out_of_range("LineRenderer.SetPosition: index out of range");
  points[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) throw std::out_of_range("LineRenderer.GetPosition: index out of range");
  return points[static_cast<size_t>(index)];
}

void LineRenderer::Draw(Painter& painter, const CameraView& view) const {
  if (points.size() < 2) return;
  drawn.resize(points.size());
  // Raises the centre line by half the larger width: a floor at 0 with widths 0.2 and 0.4 gives
  // 0.2.
  float lowest = floorY ? *floorY + std::max(startWidth, endWidth) * 0.5f : 0;
  for (size_t i = 0; i < points.size(); ++i) {
    drawn[i] = points[i].xy();
    if (floorY) drawn[i].y = std::max(drawn[i].y, lowest);
  }
  along.assign(drawn.size(), 0);
  // Blending follows distance, not point index: lengths 3 and 4 give 0, 3, 7, so the second piece
  // starts at 3/7.
  for (size_t i = 1; i < drawn.size(); ++i) along[i] = along[i - 1] + Vector2::Distance(drawn[i - 1], drawn[i]);
  float total = along.back();

  tris.clear();
  for (size_t i = 0; i + 1 < drawn.size(); ++i) {
    Vector2 a = drawn[i], b = drawn[i + 1];
    Vector2 d = b - a;
    float len = d.Magnitude();
    // Coinciding points have no direction, and the normal below would divide by zero.
    if (len <= 0) continue;
    Vector2 n{-d.y / len, d.x / len};
    float ta = total > 0 ? along[i] / total : 0, tb = total > 0 ? along[i + 1] / total : 1;
    float wa = math::Lerp(startWidth, endWidth, ta) * 0.5f, wb = math::Lerp(startWidth, endWidth, tb) * 0.5f;
    Color ca = Color::Lerp(startColor, endColor, ta), cb = Color::Lerp(startColor, endColor, tb);
    // Each piece reaches half a pixel past its ends, so no seam of background shows between two.
    Vector2 onScreen = view.ToScreen(b) - view.ToScreen(a);
    float pixels = onScreen.Magnitude();
    Vector2 seam = pixels > 0 ? onScreen * (0.5f / pixels) : Vector2{};
    Painter::Vertex a0{view.ToScreen(a + n * wa) - seam, ca}, a1{view.ToScreen(a - n * wa) - seam, ca};
    Painter::Vertex b0{view.ToScreen(b + n * wb) + seam, cb}, b1{view.ToScreen(b - n * wb) + seam, cb};
    tris.insert(tris.end(), {a0, a1, b1, a0, b1, b0});
  }
  painter.FillTriangles(tris);
}

void LineRenderer::Describe(TypeBuilder<LineRenderer>& b) {
  b.Field("positions", &LineRenderer::points)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field<int>("sortingOrder", &LineRenderer::sortingOrder);
}

}  // namespace engine
