// Each world's terrain, in tiles half a unit wide: its soil (seamless on every side, so pieces side by
// side read as one ground and a piece cut to any size shows no seam), the cap laid on open tops, and
// the stone of the walls at a stage's edges.

#include <cmath>
#include <vector>

#include "tools/art/pieces.h"
#include "tools/art/worlds.h"

namespace art {

namespace {

constexpr int kTile = 45;  // half a unit: every piece of a stage's grid holds whole tiles in step
constexpr int kCapHeight = 32;  // 0.35 units
constexpr float kPi = 3.14159265f;

// Draws `paint` shifted by a tile's width and height every way as well, so what crosses an edge
// comes in at the opposite one: a seamless tile.
template <typename Paint>
void Wrapped(Paint paint) {
  for (float dx : {-static_cast<float>(kTile), 0.0f, static_cast<float>(kTile)})
    for (float dy : {-static_cast<float>(kTile), 0.0f, static_cast<float>(kTile)}) paint(dx, dy);
}

Canvas Soil(const World& w) {
  Canvas c(kTile, kTile);
  c.Rect(0, 0, kTile, kTile, w.soil);
  switch (w.soilKind) {
    case SoilKind::Pebbles:
      Wrapped([&](float dx, float dy) {
        for (Point p : {Point{10, 22}, Point{32, 14}, Point{24, 36}, Point{40, 40}}) {
          c.Ellipse({p.x + dx, p.y + dy}, 5, 3, w.soilDark);
          c.Ellipse({p.x - 1 + dx, p.y - 1 + dy}, 3, 1.6f, w.soilLight);
        }
      });
      break;
    case SoilKind::Strata:  // sandstone: wavy layers that meet across the tile's edges
      for (float base : {10.0f, 32.0f}) {
        c.Fill(0, base - 6, kTile, base + 6, [base](float x, float y) {
          return std::abs(y - (base + 2.5f * std::sin(x / kTile * 2 * kPi))) < 2;
        }, base < 20 ? w.soilLight : w.soilDark);
      }
      Wrapped([&](float dx, float dy) {
        for (Point p : {Point{14, 22}, Point{36, 42}}) c.Circle({p.x + dx, p.y + dy}, 2, w.soilDark);
      });
      break;
    case SoilKind::Crystals:  // dark rock with cracks and glinting crystals
      Wrapped([&](float dx, float dy) {
        c.Stroke({{4 + dx, 8 + dy}, {14 + dx, 14 + dy}, {17 + dx, 26 + dy}}, 1.5f, w.soilDark, false);
        Point p{33 + dx, 30 + dy};  // a crystal half set in the rock, so the repeat does not glare
        c.Polygon({{p.x, p.y - 5}, {p.x + 3, p.y}, {p.x, p.y + 5}, {p.x - 3, p.y}}, w.soil.Mix(w.soilLight, 0.6f));
        c.Circle({p.x - 0.5f, p.y - 1.5f}, 0.9f, w.soilLight);
      });
      break;
    case SoilKind::Ice:  // packed ice: a pale facet and a few bubbles
      Wrapped([&](float dx, float dy) {
        c.Polygon({{0 + dx, 16 + dy}, {20 + dx, 5 + dy}, {35 + dx, 20 + dy}, {15 + dx, 30 + dy}}, w.soilLight);
        c.Stroke({{20 + dx, 5 + dy}, {15 + dx, 30 + dy}, {26 + dx, 36 + dy}}, 1.2f, w.soilDark, false);
        for (Point p : {Point{8, 38}, Point{38, 8}}) c.Circle({p.x + dx, p.y + dy}, 2, w.soilDark);
      });
      break;
    case SoilKind::Bricks:  // castle masonry: two rows of staggered bricks
      for (int row = 0; row < 2; ++row) {
        float y = row * 22.5f;
        c.Rect(0, y, kTile, 2.5f, w.soilDark);
        c.Rect(0, y + 2.5f, kTile, 2.5f, w.soilLight);
        for (float x : row ? std::vector<float>{22.5f} : std::vector<float>{0.0f, 45.0f})
          c.Rect(x - 1.25f, y, 2.5f, 22.5f, w.soilDark);
      }
      break;
  }
  return c;
}

// The cap along an open top: its lower edge waves twice per tile, so caps side by side join.
Canvas Cap(const World& w) {
  Canvas c(kTile, kCapHeight);
  auto edge = [&](float depth, float wave) {
    std::vector<Point> shape{{0, 0}, {kTile, 0}};
    for (int i = 0; i <= 30; ++i) {
      float x = kTile - i * 1.5f;
      shape.push_back({x, depth + wave * std::sin(x / kTile * 4 * kPi)});
    }
    return shape;
  };
  switch (w.capKind) {
    case CapKind::Grass:
      c.Polygon(edge(24, 4), w.capDark);
      c.Polygon(edge(20, 4), w.cap);
      c.Rect(0, 6, kTile, 4, w.capLight);
      break;
    case CapKind::Sand:
      c.Polygon(edge(18, 2.5f), w.capDark);
      c.Polygon(edge(14, 2.5f), w.cap);
      for (float x : {11.0f, 33.0f}) c.Ellipse({x, 8}, 6, 1.5f, w.capLight);
      break;
    case CapKind::Moss:  // moss with drips hanging from it
      c.Polygon(edge(14, 3), w.capDark);
      c.Polygon(edge(11, 3), w.cap);
      for (float x : {11.25f, 33.75f}) c.RoundRect(x - 2.5f, 8, 5, 18, 2.5f, w.capDark);
      c.Rect(0, 4, kTile, 3, w.capLight);
      break;
    case CapKind::Snow:  // a rounded blanket of snow
      c.Polygon(edge(24, 5), w.capDark);
      c.Polygon(edge(21, 5), w.cap);
      c.Rect(0, 5, kTile, 3, w.capLight);
      break;
    case CapKind::Coping:  // dressed stone along the top of the wall
      c.Rect(0, 0, kTile, 18, w.cap);
      c.Rect(0, 14, kTile, 4, w.capDark);
      c.Rect(0, 3, kTile, 3, w.capLight);
      for (float x : {0.0f, 45.0f}) c.Rect(x - 1.25f, 0, 2.5f, 18, w.capDark);
      break;
  }
  c.Rect(0, 0, kTile, 3, palette::ink);
  return c;
}

// A wall stone half a unit square, outlined, with a lit edge at top left.
Canvas Wall(const World& w) {
  Canvas c(kTile, kTile);
  c.RoundRect(0, 0, kTile, kTile, 6, palette::ink);
  c.RoundRect(2, 2, kTile - 4, kTile - 4, 5, w.wallDark);
  c.RoundRect(2, 2, kTile - 7, kTile - 7, 5, w.wallLight);
  c.RoundRect(5, 5, kTile - 10, kTile - 10, 4, w.wall);
  c.Stroke({{18, 14}, {24, 22}, {21, 30}}, 1.5f, w.wallDark, false);
  return c;
}

}  // namespace

std::vector<Piece> WorldTilePieces() {
  std::vector<Piece> out;
  for (const World& w : Worlds()) {
    out.push_back({std::string(w.name) + "_soil", Soil(w)});
    out.push_back({std::string(w.name) + "_cap", Cap(w)});
    out.push_back({std::string(w.name) + "_wall", Wall(w)});
  }
  return out;
}

}  // namespace art
