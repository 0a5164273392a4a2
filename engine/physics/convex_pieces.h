#pragma once
// Turning a collider's outline into polygons Box2D accepts (private to the physics module).

#include <vector>

#include "engine/core/math.h"

namespace engine {

/// The convex hull of `points` cut into fan pieces of at most `maxCorners` corners, counter-
/// clockwise. Empty when the hull is too small or too thin for Box2D (it asserts on those):
/// fewer than three corners, an edge shorter than `minEdge`, or a piece of area below
/// minEdge squared.
std::vector<std::vector<Vector2>> ConvexPieces(std::vector<Vector2> points, int maxCorners, float minEdge);

}  // namespace engine
