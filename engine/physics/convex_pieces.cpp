/*
 * Reduces a set of points to its convex hull, then cuts the hull into a fan of polygons around
 * hull[0]. ConvexPieces runs Hull, rejects short edges, fills the pieces and only then checks
 * their areas. A result of 0 can therefore leave written pieces behind.
 */
#include "engine/physics/convex_pieces.h"

#include <algorithm>

namespace engine {

namespace {

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float Area(const std::vector<Vector2>& poly) {
  float twice = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    Vector2 a = poly[i], b = poly[(i + 1) % poly.size()];
    twice += a.x * b.y - b.x * a.y;
  }
  return twice * 0.5f;
}

// Monotone chain; collinear points are dropped, so Box2D's own hull finds the same corners.
// Sorts `pts` in place and writes the hull into `hull`, both reusing their storage.
void Hull(std::vector<Vector2>& pts, std::vector<Vector2>& hull) {
  std::sort(pts.begin(), pts.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
  hull.clear();
  if (pts.size() < 3) return;
  hull.resize(2 * pts.size());
  size_t k = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // Starting `lower` at k + 1 keeps the upper chain from popping the lower chain's last point.
  for (size_t i = pts.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // The upper chain ends on the starting point again, so that repeat is cut off.
  hull.resize(k - 1);
}

}  // namespace

size_t ConvexPieces(std::vector<Vector2>& points, int maxCorners, float minEdge, ConvexScratch& out) {
  std::vector<Vector2>& hull = out.hull;
  Hull(points, hull);
  if (hull.size() < 3) return 0;
  for (size_t i = 0; i < hull.size(); ++i)
    if (Vector2::Distance(hull[i], hull[(i + 1) % hull.size()]) < minEdge) return 0;
  size_t count = 0;
  // Needs maxCorners of at least 3, or the loop below would not advance. With 8, step is 6 and a
  // 10-corner hull gives hull[0] with 1..7, then hull[0] with 7..9.
  size_t step = static_cast<size_t>(maxCorners) - 2;  // triangles per fan piece
  for (size_t first = 1; first + 1 < hull.size(); first += step) {
    if (out.pieces.size() <= count) out.pieces.emplace_back();
    std::vector<Vector2>& piece = out.pieces[count++];
    piece.assign(1, hull[0]);
    for (size_t i = first; i <= std::min(first + step, hull.size() - 1); ++i) piece.push_back(hull[i]);
  }
  for (size_t i = 0; i < count; ++i)
    if (Area(out.pieces[i]) < minEdge * minEdge) return 0;
  return count;
}

}  // namespace engine
