// Everything that kills: steel and red with dark outlines, teeth and points.

#include <cmath>

#include "tools/art/pieces.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

// A steel tooth with a red point, lit from the left.
void Tooth(Canvas& c, Point left, Point right, Point tip) {
  using namespace palette;
  Point mid{(left.x + right.x) / 2, (left.y + right.y) / 2};
  c.Polygon({left, right, tip}, steel);
  c.Polygon({mid, right, tip}, steelShade);
  float t = 0.5f;
  Point a{tip.x + (left.x - tip.x) * t, tip.y + (left.y - tip.y) * t};
  Point b{tip.x + (right.x - tip.x) * t, tip.y + (right.y - tip.y) * t};
  c.Polygon({a, b, tip}, danger);
  c.Stroke({left, right, tip}, 3, ink, true);
}

Canvas Spike() {  // 0.5 x 0.3 units, the shape of its collider
  Canvas c(45, 27);
  Tooth(c, {2.5f, 25.5f}, {42.5f, 25.5f}, {22.5f, 2});
  return c;
}

Canvas Saw() {  // a spinning blade, 1 x 1 unit
  using namespace palette;
  Canvas c(90, 90);
  Point o{45, 45};
  std::vector<Point> teeth;
  const int count = 14;
  for (int i = 0; i < count * 2; ++i) {
    float a = i * kPi / count;
    float r = i % 2 == 0 ? 43.0f : 34.0f;
    teeth.push_back({o.x + r * std::cos(a), o.y + r * std::sin(a)});
  }
  c.Polygon(teeth, steel);
  c.Stroke(teeth, 3, ink, true);
  c.Circle(o, 30, ink);
  c.Circle(o, 27.5f, steelShade);
  c.Circle(o, 22, steel);
  c.Circle({o.x - 6, o.y - 6}, 9, Rgba::Bytes(240, 244, 248));
  c.Circle(o, 11, ink);
  c.Circle(o, 7.5f, danger);
  return c;
}

Canvas Ball() {  // an iron ball, 1 x 1 unit
  using namespace palette;
  Canvas c(90, 90);
  c.Circle({45, 45}, 43, ink);
  c.Circle({45, 45}, 39.5f, Rgba::Bytes(64, 70, 90));
  c.Circle({41, 41}, 33, Rgba::Bytes(88, 96, 120));
  c.Ellipse({30, 28}, 12, 8, Rgba::Bytes(160, 168, 192));
  return c;
}

Canvas Crusher() {  // a falling weight with teeth underneath, 1 x 1 unit
  using namespace palette;
  Canvas c(90, 90);
  for (int i = 0; i < 4; ++i) {
    float x = 2 + i * 21.5f;
    Tooth(c, {x, 58}, {x + 21.5f, 58}, {x + 10.75f, 88});
  }
  c.RoundRect(0, 0, 90, 62, 8, ink);
  c.RoundRect(3, 3, 84, 56, 6, Rgba::Bytes(86, 92, 110));
  c.RoundRect(8, 8, 74, 10, 4, Rgba::Bytes(120, 128, 150));
  c.Fill(10, 28, 80, 44, [](float x, float y) { return x >= 10 && x < 80 && y >= 28 && y < 44; },
         [](float x, float y) { return std::fmod(x + y, 18.0f) < 9 ? Rgba::Bytes(250, 200, 40) : palette::ink; });
  return c;
}

Canvas Fan() {  // a ceiling fan seen from the side, 1.6 x 0.3 units
  using namespace palette;
  Canvas c(144, 27);
  c.Ellipse({36, 15}, 35, 8, ink);
  c.Ellipse({108, 15}, 35, 8, ink);
  c.Ellipse({36, 15}, 32, 5.5f, steelShade);
  c.Ellipse({108, 15}, 32, 5.5f, steelShade);
  c.Ellipse({8, 15}, 6, 4, danger);
  c.Ellipse({136, 15}, 6, 4, danger);
  c.RoundRect(58, 2, 28, 23, 8, ink);
  c.RoundRect(61, 5, 22, 17, 6, Rgba::Bytes(86, 92, 110));
  return c;
}

// A steel blade with serrated edges along its length, which repeats: tiles join into longer blades.
Canvas Blade(int width, int length, bool upright) {
  using namespace palette;
  Canvas c(upright ? width : length, upright ? length : width);
  auto at = [upright](float along, float across) { return upright ? Point{across, along} : Point{along, across}; };
  float w = static_cast<float>(width), l = static_cast<float>(length);
  std::vector<Point> edge;
  const int teeth = 6;
  float step = l / teeth;
  for (int i = 0; i < teeth; ++i) {  // one side's teeth, then back along the other
    edge.push_back(at(i * step, 6));
    edge.push_back(at(i * step + step / 2, 0.5f));
  }
  edge.push_back(at(l, 6));
  for (int i = teeth; i > 0; --i) {
    edge.push_back(at(i * step, w - 6));
    edge.push_back(at(i * step - step / 2, w - 0.5f));
  }
  edge.push_back(at(0, w - 6));
  c.Polygon(edge, ink);
  std::vector<Point> body{at(0, 7.5f), at(l, 7.5f), at(l, w - 7.5f), at(0, w - 7.5f)};
  c.Polygon(body, steel);
  c.Polygon({at(0, w / 2), at(l, w / 2), at(l, w - 7.5f), at(0, w - 7.5f)}, steelShade);
  c.Polygon({at(0, w / 2 - 1.5f), at(l, w / 2 - 1.5f), at(l, w / 2 + 1.5f), at(0, w / 2 + 1.5f)}, danger);
  return c;
}

// A deadly block: a dark red base with warning stripes under a row of teeth. 1 x 1 unit.
Canvas HazardBlock() {
  using namespace palette;
  Canvas c(90, 90);
  c.RoundRect(0, 40, 90, 50, 8, ink);
  c.Fill(3, 43, 87, 87, [](float x, float y) { return x >= 3 && x < 87 && y >= 43 && y < 87; },
         [](float x, float y) { return std::fmod(x + y, 24.0f) < 12 ? Rgba::Bytes(150, 28, 40) : Rgba::Bytes(64, 18, 28); });
  for (int i = 0; i < 3; ++i) {
    float x = 3 + i * 28.0f;
    Tooth(c, {x, 44}, {x + 28, 44}, {x + 14, 3});
  }
  return c;
}

}  // namespace

std::vector<Piece> HazardPieces() {
  std::vector<Piece> out;
  out.push_back({"spike", Spike()});
  out.push_back({"saw", Saw()});
  out.push_back({"hazard", HazardBlock()});
  out.push_back({"ball", Ball()});
  out.push_back({"crusher", Crusher()});
  out.push_back({"fan", Fan()});
  out.push_back({"blade", Blade(27, 90, true)});  // 0.3 x 1 units, upright
  out.push_back({"bar", Blade(23, 72, false)});   // 0.8 x 0.25 units, lying
  return out;
}

}  // namespace art
