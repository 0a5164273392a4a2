// What is not deadly: the sky behind the play, the goal's door, portals, signs and pads.

#include <algorithm>
#include <cmath>

#include "tools/art/pieces.h"

namespace art {

namespace {

constexpr float kPi = 3.14159265f;

constexpr int kSkyWidth = 1440;  // 16 units, seamless from its right edge to its left

float Wave(float x, float base, float a1, int k1, float a2, int k2, float phase) {
  return base + a1 * std::sin(2 * kPi * k1 * x / kSkyWidth + phase) +
         a2 * std::sin(2 * kPi * k2 * x / kSkyWidth + 2 * phase);
}

// Soft, pale and low in contrast, so it stays behind the play: 16 x 8 units, on the screen.
Canvas Sky() {
  const int w = kSkyWidth, h = 720;
  Canvas c(w, h);
  c.VerticalGradient(0, 0, w, h * 0.6f, Rgba::Bytes(126, 182, 228), Rgba::Bytes(204, 228, 244));
  c.Rect(0, h * 0.6f, w, h * 0.4f + 1, Rgba::Bytes(204, 228, 244));
  // Clouds, drawn twice where they cross an edge so the image tiles.
  const Point clouds[] = {{180, 120}, {620, 70}, {1010, 150}, {1330, 90}};
  for (Point p : clouds) {
    for (float shift : {-static_cast<float>(w), 0.0f, static_cast<float>(w)}) {
      Rgba cloud = Rgba::Bytes(236, 245, 252);
      float x = p.x + shift;
      c.Ellipse({x, p.y}, 70, 22, cloud);
      c.Ellipse({x - 34, p.y - 6}, 36, 24, cloud);
      c.Ellipse({x + 22, p.y - 16}, 42, 28, cloud);
    }
  }
  return c;
}

// Two rows of distant hills, 16 x 4 units: the lower half of the screen, drifting slower than
// the play.
Canvas Hills() {
  const int w = kSkyWidth, h = 360;
  Canvas c(w, h);
  struct Layer {
    float base, a1;
    int k1;
    float a2;
    int k2;
    float phase;
    Rgba color;
  };
  const Layer layers[] = {{60, 34, 3, 16, 7, 0.7f, Rgba::Bytes(172, 206, 222)},
                          {120, 28, 2, 14, 5, 2.1f, Rgba::Bytes(150, 194, 186)}};
  for (const Layer& l : layers) {
    c.Fill(0, 0, w, h, [&](float x, float y) { return y >= Wave(x, l.base, l.a1, l.k1, l.a2, l.k2, l.phase); },
           l.color);
  }
  return c;
}

// The goal: a stone arch, open onto warm light, with a green pennant on top. 0.8 x 1.5 units.
Canvas Goal() {
  using namespace palette;
  Canvas c(72, 135);
  auto arch = [](float inset) {
    return [inset](float x, float y) {
      float r = 32 - inset;
      bool inRect = x >= 4 + inset && x < 68 - inset && y >= 56 && y < 135 - (inset > 0 ? 3 : 0);
      float dx = x - 36, dy = y - 56;
      return inRect || (y < 56 && dx * dx + dy * dy <= r * r);
    };
  };
  c.Line({36, 26}, {36, 3}, 3, ink);
  c.Polygon({{37.5f, 3}, {37.5f, 17}, {58, 10}}, goalGreen);
  c.Stroke({{37.5f, 3}, {37.5f, 17}, {58, 10}}, 2.5f, ink, true);
  c.Fill(0, 0, 72, 135, arch(0), ink);
  c.Fill(0, 0, 72, 135, arch(3), stoneLight);
  c.Fill(0, 0, 72, 135, arch(11), ink);
  c.Fill(0, 0, 72, 135, arch(13), [](float, float y) {
    return Rgba::Bytes(255, 250, 214).Mix(light, std::clamp((y - 30) / 100, 0.0f, 1.0f));
  });
  // The door leaf, swung open inwards on the left.
  c.Polygon({{17, 60}, {29, 66}, {29, 124}, {17, 130}}, woodDark);
  c.Polygon({{19, 64}, {27, 68}, {27, 122}, {19, 126}}, wood);
  c.Circle({26, 96}, 2, ink);
  c.Rect(0, 131, 72, 4, ink);
  return c;
}

// A portal: rings of violet light. 0.8 x 1.4 units.
Canvas Portal() {
  Canvas c(72, 126);
  const Rgba rings[] = {Rgba::Bytes(38, 30, 48), Rgba::Bytes(120, 60, 200), Rgba::Bytes(170, 110, 240),
                        Rgba::Bytes(210, 170, 255), Rgba::Bytes(245, 235, 255)};
  for (int i = 0; i < 5; ++i) c.Ellipse({36, 63}, 35 - i * 6.5f, 62 - i * 11.0f, rings[i]);
  return c;
}

// A word sign: a wooden board. 1.2 x 0.5 units.
Canvas Sign() {
  using namespace palette;
  Canvas c(108, 45);
  c.RoundRect(1, 1, 106, 43, 7, ink);
  c.RoundRect(4, 4, 100, 37, 5, woodDark);
  c.RoundRect(4, 4, 100, 33, 5, wood);
  c.Line({10, 21}, {98, 21}, 1.5f, woodDark);
  return c;
}

// A bounce pad: a yellow cushion on a spring. 1 x 0.3 units.
Canvas Pad() {
  using namespace palette;
  Canvas c(90, 27);
  c.Stroke({{20, 25}, {70, 19}, {20, 14}, {70, 9}}, 6, ink, false);
  c.Stroke({{20, 25}, {70, 19}, {20, 14}, {70, 9}}, 2.5f, steel, false);
  c.RoundRect(1, 1, 88, 11, 5, ink);
  c.RoundRect(4, 3.5f, 82, 6, 3, Rgba::Bytes(250, 200, 40));
  return c;
}

}  // namespace

std::vector<Piece> ScenePieces() {
  std::vector<Piece> out;
  out.push_back({"sky", Sky()});
  out.push_back({"hills", Hills()});
  out.push_back({"goal", Goal()});
  out.push_back({"portal", Portal()});
  out.push_back({"sign", Sign()});
  out.push_back({"pad", Pad()});
  return out;
}

}  // namespace art
