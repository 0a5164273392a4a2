// What is not deadly: the goal's door, portals, signs and pads.

#include <algorithm>
#include <cmath>

#include "tools/art/pieces.h"

namespace art {

namespace {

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
  out.push_back({"goal", Goal()});
  out.push_back({"portal", Portal()});
  out.push_back({"sign", Sign()});
  out.push_back({"pad", Pad()});
  return out;
}

}  // namespace art
