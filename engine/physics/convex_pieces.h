#pragma once
// Turning a collider's outline into polygons Box2D accepts (private to the physics module).

#include <cstddef>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Storage ConvexPieces writes into; keep one and pass it again, so a collider that is reshaped
/// every frame (a spinner) allocates nothing.
struct ConvexScratch {
  std::vector<Vector2> hull;
  std::vector<std::vector<Vector2>> pieces;
};

/// The convex hull of `points` (sorted in place) cut into fan pieces of at most `maxCorners`
/// corners, counter-clockwise, in out.pieces[0..n), n returned. 0 when the hull is too small or
/// too thin for Box2D (it asserts on those): fewer than three corners, an edge shorter than
/// `minEdge`, or a piece of area below minEdge squared.
size_t ConvexPieces(std::vector<Vector2>& points, int maxCorners, float minEdge, ConvexScratch& out);

}  // namespace engine
