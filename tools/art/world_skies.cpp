// Each world's sky (16 x 8 units, on the screen) and backdrop (16 x 4 units over the lower half,
// drifting slower than the play). Both repeat from their right edge to their left.

#include <cmath>

#include "tools/art/pieces.h"
#include "tools/art/worlds.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265f;
// The evenly spaced backdrops divide this width exactly (18 x 80, 12 x 120, 3 x 480, 4 x 360), so
// changing it means choosing new spacings too.
constexpr int kWidth = 1440;
constexpr int kSkyHeight = 720;
constexpr int kBackdropHeight = 360;

// A shape drawn at all three shifts and crossing one side edge comes in at the other: a peak
// ending at x = 1510 has a copy ending at 70.
const float kShifts[] = {-static_cast<float>(kWidth), 0.0f, static_cast<float>(kWidth)};

// A fixed scatter of points, the same every run.
std::vector<Point> Scatter(int count, unsigned seed, float height) {
  std::vector<Point> out;
  unsigned s = seed;
  // A linear congruential generator that relies on unsigned wrap-around. Dropping the low 8 bits
  // leaves 24, which a float holds exactly, so the result is at least 0 and below 1.
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < count; ++i) {
    // x takes the first number of each pair and y the second; swapping the draws would move every
    // point.
    float x = next() * kWidth;
    out.push_back({x, next() * height});
  }
  return out;
}

// Height of a skyline at x, as two sines around base. k1 and k2 must be whole numbers, so that
// each sine completes full periods over kWidth and both ends meet. The result stays within |a1| +
// |a2| of base: 60, 34 and 16 give 10 to 110, and a larger value is lower in the image.
float Wave(float x, float base, float a1, int k1, float a2, int k2, float phase) {
  return base + a1 * std::sin(2 * kPi * k1 * x / kWidth + phase) + a2 * std::sin(2 * kPi * k2 * x / kWidth + 2 * phase);
}

// Three overlapping ellipses in one colour merge into a single outline, 140 wide and 66 high at
// scale 1, reaching 44 above p.y and 22 below it.
void Cloud(Canvas& c, Point p, float scale, Rgba color) {
  for (float shift : kShifts) {
    float x = p.x + shift;
    c.Ellipse({x, p.y}, 70 * scale, 22 * scale, color);
    c.Ellipse({x - 34 * scale, p.y - 6 * scale}, 36 * scale, 24 * scale, color);
    c.Ellipse({x + 22 * scale, p.y - 16 * scale}, 42 * scale, 28 * scale, color);
  }
}

// Paints from back to front: the gradient fills the top 432 rows, flat colour the rest, and the
// details go over both.
Canvas Sky(const World& w) {
  Canvas c(kWidth, kSkyHeight);
  c.VerticalGradient(0, 0, kWidth, kSkyHeight * 0.6f, w.skyTop, w.skyBottom);
  // The extra row reaches past the bottom edge, so rounding in the two products cannot leave the
  // last row bare.
  c.Rect(0, kSkyHeight * 0.6f, kWidth, kSkyHeight * 0.4f + 1, w.skyBottom);
  switch (w.skyKind) {
    case SkyKind::Clouds:
      for (Point p : {Point{180, 120}, Point{620, 70}, Point{1010, 150}, Point{1330, 90}}) Cloud(c, p, 1, w.skyDetail);
      break;
    case SkyKind::Sun:
      // The faint discs, of radius 148, 122 and 96, lie on top of each other, so the glow
      // strengthens in steps towards the sun.
      for (int ring = 3; ring >= 1; --ring)
        c.Circle({1000, 170}, 70 + ring * 26.0f, w.skyDetail.WithAlpha(0.12f));
      c.Circle({1000, 170}, 70, w.skyDetail);
      for (Point p : {Point{260, 110}, Point{560, 210}}) {
        // Subtracting 110 centres the 220-wide bar of cloud on the point; p.y is its top edge.
        for (float shift : kShifts) c.RoundRect(p.x + shift - 110, p.y, 220, 12, 6, w.skyBottom.Mix(w.skyDetail, 0.5f));
      }
      break;
    case SkyKind::Rock:  // the cave's roof: rock with hanging points and faint crystals
      for (Point p : Scatter(26, 7, kSkyHeight * 0.8f))
        for (float shift : kShifts) c.Ellipse({p.x + shift, p.y + 60}, 60, 30, w.skyTop.Mix(w.skyBottom, 0.5f));
      // The sine of a growing angle varies the lengths without a generator: depth is 60 for i = 0,
      // about 97 for i = 1, and never above 110.
      for (int i = 0; i < 24; ++i) {
        float x = i * 60.0f + 14, depth = 60 + 50 * std::fabs(std::sin(i * 2.3f));
        c.Polygon({{x - 22, 0}, {x + 22, 0}, {x + 2, depth}}, w.skyTop);
      }
      for (Point p : Scatter(14, 11, kSkyHeight * 0.7f))
        for (float shift : kShifts) {
          // The offset puts crystals between 100 and 604, mostly below the roof's points.
          float x = p.x + shift, y = p.y + 100;
          c.Circle({x, y}, 9, w.skyDetail.WithAlpha(0.15f));
          c.Polygon({{x, y - 6}, {x + 3, y}, {x, y + 6}, {x - 3, y}}, w.skyDetail);
        }
      break;
    case SkyKind::Snowfall:
      for (Point p : {Point{300, 140}, Point{900, 90}}) Cloud(c, p, 1.3f, w.skyTop.Mix(palette::white, 0.6f));
      // Flakes wrap sideways only, since the sky repeats only in that direction.
      for (Point p : Scatter(90, 3, kSkyHeight))
        for (float shift : kShifts) c.Circle({p.x + shift, p.y}, 3, w.skyDetail);
      break;
    case SkyKind::Night:
      for (Point p : Scatter(120, 5, kSkyHeight * 0.7f))
        for (float shift : kShifts) c.Circle({p.x + shift, p.y}, 1.8f, w.skyDetail);
      // The moon comes after the stars: its opaque disc hides those behind it, while the faint
      // halo lets them show through.
      c.Circle({1060, 150}, 95, w.skyDetail.WithAlpha(0.1f));
      c.Circle({1060, 150}, 62, Rgba::Bytes(246, 240, 214));
      for (Point p : {Point{1040, 130}, Point{1084, 170}, Point{1050, 184}})
        c.Circle(p, 9, Rgba::Bytes(222, 214, 188));
      break;
  }
  return c;
}

// The far layer and the near one, each a band of colour under a skyline.
Canvas Backdrop(const World& w) {
  Canvas c(kWidth, kBackdropHeight);
  // Fills each column from the skyline down to the bottom and leaves the pixels above it
  // untouched. Later layers cover earlier ones, so the far layer must be drawn first.
  auto below = [&c](Rgba color, auto&& skyline) {
    c.Fill(0, 0, kWidth, kBackdropHeight, [&](float x, float y) { return y >= skyline(x); }, color);
  };
  switch (w.backdropKind) {
    case BackdropKind::Hills:
      below(w.far, [](float x) { return Wave(x, 60, 34, 3, 16, 7, 0.7f); });
      below(w.near, [](float x) { return Wave(x, 120, 28, 2, 14, 5, 2.1f); });
      break;
    case BackdropKind::Mesas:  // flat-topped rocks far off, dunes nearer
      for (float x0 : {80.0f, 520.0f, 980.0f})
        for (float shift : kShifts) {
          float x = x0 + shift;
          c.Polygon({{x, 360}, {x + 40, 90}, {x + 260, 90}, {x + 300, 360}}, w.far);
          c.Rect(x + 40, 90, 220, 8, w.backdropDetail);
        }
      // The dunes' crest stays between 150 and 230, which hides the feet of the mesas.
      below(w.near, [](float x) { return Wave(x, 190, 30, 3, 10, 8, 1.3f); });
      break;
    case BackdropKind::Stalagmites:
      for (int i = 0; i < 18; ++i) {
        // Tops vary from 60 to 140. The first foot starts at x = -4, and its shifted copy fills
        // the last 4 columns.
        float x = i * 80.0f + 30, top = 60 + 80 * std::fabs(std::sin(i * 1.7f));
        for (float shift : kShifts) c.Polygon({{x + shift - 34, 360}, {x + shift, top}, {x + shift + 34, 360}}, w.far);
      }
      for (int i = 0; i < 12; ++i) {
        float x = i * 120.0f + 70, top = 160 + 70 * std::fabs(std::sin(i * 2.9f));
        for (float shift : kShifts) {
          c.Polygon({{x + shift - 46, 360}, {x + shift, top}, {x + shift + 46, 360}}, w.near);
          // The crystal sits 40 to 80 below the tip, where even the tallest and slimmest
          // stalagmite is wider than it.
          c.Polygon({{x + shift - 6, top + 60}, {x + shift, top + 40}, {x + shift + 6, top + 60}, {x + shift, top + 80}},
                    w.backdropDetail);
        }
      }
      break;
    case BackdropKind::Peaks:  // snow-capped mountains, low snowy hills in front
      // The summits are broad crests at the top of the layer, well above the floor line, and their
      // snow is a soft blue-grey: nothing small and bright pokes up beside the path like a spike.
      for (float x0 : {0.0f, 480.0f, 960.0f})
        for (float shift : kShifts) {
          // Each mountain is 670 wide but they stand 480 apart, so their slopes overlap into one
          // range. The snow ends near x + 238, before the next mountain begins at x + 360, so no
          // neighbour paints over it.
          float x = x0 + shift;
          Point left{x - 120, 360}, crestLeft{x + 90, 24}, crestRight{x + 210, 20}, shoulder{x + 270, 120};
          // Finds the point at height y on the line between two corners, so the snow's edge lies
          // exactly on the mountain's outline. From (x + 210, 20) to (x + 270, 120), y = 66 gives
          // x + 237.6. The two corners must differ in height, or this divides by zero.
          auto down = [](Point from, Point to, float y) {
            return Point{from.x + (to.x - from.x) * (y - from.y) / (to.y - from.y), y};
          };
          c.Polygon({left, crestLeft, {x + 130, 6}, {x + 165, 3}, crestRight, shoulder, {x + 330, 70}, {x + 550, 360}},
                    w.far);
          c.Polygon({down(crestLeft, left, 74), crestLeft, {x + 130, 6}, {x + 165, 3}, crestRight,
                     down(crestRight, shoulder, 66), {x + 196, 52}, {x + 170, 70}, {x + 140, 50}, {x + 112, 64}},
                    w.backdropDetail);
        }
      below(w.near, [](float x) { return Wave(x, 220, 22, 2, 10, 6, 0.4f); });
      break;
    case BackdropKind::Towers:  // a castle's towers against the night, a few windows lit
      for (float x0 : {60.0f, 420.0f, 780.0f, 1140.0f})
        for (float shift : kShifts) {
          // The height comes from x0, not x, so a tower's shifted copies match it and the seam
          // does not show. For x0 = 60 the top is about 122.
          float x = x0 + shift, top = 110 + 40 * std::fabs(std::sin(x0));
          c.Rect(x, top, 90, 360 - top, w.far);
          // Four battlements, 14 wide with gaps of 10; each is 17 tall but starts 16 above the
          // tower, so it overlaps by a row and leaves no gap.
          for (int m = 0; m < 4; ++m) c.Rect(x + m * 24, top - 16, 14, 17, w.far);
          c.Polygon({{x - 10, top - 16}, {x + 45, top - 90}, {x + 100, top - 16}}, w.far);
          c.RoundRect(x + 36, top + 40, 18, 28, 9, w.backdropDetail);
          // The wall runs from this tower's right side to the next tower, 360 after this one's
          // left side.
          c.Rect(x + 90, top + 90, 270, 360 - top - 90, w.far);
        }
      // These hills never rise above 226, while the windows end at 218 or higher up, so no window
      // is covered.
      below(w.near, [](float x) { return Wave(x, 250, 16, 2, 8, 5, 1.9f); });
      break;
  }
  return c;
}

}  // namespace

// The table is built on the first call and the same one is returned afterwards. Values are matched
// to World's fields by position alone, so two swapped colours would still compile. The meadow
// leaves backdropDetail empty because Hills does not read it.
const std::vector<World>& Worlds() {
  static const std::vector<World> worlds = {
      {"meadow", SkyKind::Clouds, Rgba::Bytes(126, 182, 228), Rgba::Bytes(204, 228, 244), Rgba::Bytes(236, 245, 252),
       BackdropKind::Hills, Rgba::Bytes(172, 206, 222), Rgba::Bytes(150, 194, 186), {},
       SoilKind::Pebbles, palette::dirt, palette::dirtDark, Rgba::Bytes(178, 124, 80),
       CapKind::Grass, palette::grass, palette::grassDark, Rgba::Bytes(150, 222, 110),
       palette::stone, palette::stoneDark, palette::stoneLight},
      {"dunes", SkyKind::Sun, Rgba::Bytes(240, 150, 80), Rgba::Bytes(252, 222, 160), Rgba::Bytes(255, 246, 200),
       BackdropKind::Mesas, Rgba::Bytes(214, 132, 96), Rgba::Bytes(236, 188, 118), Rgba::Bytes(232, 160, 112),
       SoilKind::Strata, Rgba::Bytes(218, 160, 88), Rgba::Bytes(176, 112, 60), Rgba::Bytes(238, 192, 120),
       CapKind::Sand, Rgba::Bytes(246, 216, 140), Rgba::Bytes(214, 170, 96), Rgba::Bytes(255, 238, 190),
       Rgba::Bytes(196, 136, 84), Rgba::Bytes(150, 96, 56), Rgba::Bytes(226, 176, 118)},
      {"caves", SkyKind::Rock, Rgba::Bytes(10, 26, 30), Rgba::Bytes(26, 56, 60), Rgba::Bytes(120, 240, 210),
       BackdropKind::Stalagmites, Rgba::Bytes(30, 66, 70), Rgba::Bytes(42, 84, 86), Rgba::Bytes(120, 240, 210),
       SoilKind::Crystals, Rgba::Bytes(70, 96, 104), Rgba::Bytes(44, 66, 74), Rgba::Bytes(130, 236, 214),
       CapKind::Moss, Rgba::Bytes(84, 178, 108), Rgba::Bytes(44, 120, 78), Rgba::Bytes(150, 220, 150),
       Rgba::Bytes(66, 86, 94), Rgba::Bytes(40, 56, 64), Rgba::Bytes(104, 128, 136)},
      {"glacier", SkyKind::Snowfall, Rgba::Bytes(124, 146, 206), Rgba::Bytes(246, 222, 232), palette::white,
       BackdropKind::Peaks, Rgba::Bytes(150, 156, 204), Rgba::Bytes(228, 232, 246), Rgba::Bytes(184, 192, 226),
       SoilKind::Ice, Rgba::Bytes(122, 178, 220), Rgba::Bytes(82, 136, 186), Rgba::Bytes(168, 212, 240),
       CapKind::Snow, Rgba::Bytes(248, 252, 255), Rgba::Bytes(180, 206, 232), palette::white,
       Rgba::Bytes(150, 200, 230), Rgba::Bytes(96, 146, 190), Rgba::Bytes(206, 234, 250)},
      {"castle", SkyKind::Night, Rgba::Bytes(16, 14, 48), Rgba::Bytes(76, 40, 96), Rgba::Bytes(250, 244, 220),
       BackdropKind::Towers, Rgba::Bytes(40, 28, 64), Rgba::Bytes(30, 22, 44), Rgba::Bytes(255, 196, 90),
       SoilKind::Bricks, Rgba::Bytes(122, 64, 72), Rgba::Bytes(70, 36, 48), Rgba::Bytes(168, 100, 104),
       CapKind::Coping, Rgba::Bytes(150, 140, 168), Rgba::Bytes(96, 88, 116), Rgba::Bytes(196, 188, 212),
       Rgba::Bytes(94, 86, 112), Rgba::Bytes(58, 52, 74), Rgba::Bytes(130, 122, 150)},
  };
  return worlds;
}

// Adds a sky and then a backdrop for each world, in the table's order. The name is a plain C
// string, so it must become a std::string before the suffix can be added.
std::vector<Piece> WorldScenePieces() {
  std::vector<Piece> out;
  for (const World& w : Worlds()) {
    out.push_back({std::string(w.name) + "_sky", Sky(w)});
    out.push_back({std::string(w.name) + "_backdrop", Backdrop(w)});
  }
  return out;
}

}  // namespace art
