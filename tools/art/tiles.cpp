// Blocks and doors: square tiles one world unit wide with dark edges, so a row of them
// shows where each surface begins and ends.

#include <cmath>

#include "tools/art/pieces.h"

namespace art {

namespace {

constexpr int kTile = 90;

// The outline every tile shares: a rounded square in ink, filled inside by the caller.
void Frame(Canvas& c, Rgba fill) {
  c.RoundRect(0, 0, kTile, kTile, 10, palette::ink);
  c.RoundRect(3, 3, kTile - 6, kTile - 6, 8, fill);
}

Canvas Block() {
  using namespace palette;
  Canvas c(kTile, kTile);
  Frame(c, stoneDark);
  c.RoundRect(3, 3, kTile - 9, kTile - 9, 8, stoneLight);
  c.RoundRect(8, 8, kTile - 16, kTile - 16, 6, stone);
  const Point rivets[] = {{16, 16}, {74, 16}, {16, 74}, {74, 74}};
  for (Point p : rivets) {
    c.Circle(p, 4, stoneDark);
    c.Circle({p.x - 1, p.y - 1}, 2.5f, stoneLight);
  }
  c.Stroke({{40, 30}, {48, 42}, {44, 52}, {52, 60}}, 2, stoneDark, false);  // a crack
  return c;
}

// A sliding door or a rising wall: dark metal with yellow and black warning stripes.
Canvas Door() {
  using namespace palette;
  Canvas c(kTile, kTile);
  Frame(c, Rgba::Bytes(78, 84, 100));
  c.RoundRect(8, 8, kTile - 16, kTile - 16, 4, Rgba::Bytes(104, 112, 132));
  c.Fill(8, 38, kTile - 8, 52, [](float x, float y) { return y >= 38 && y < 52 && x >= 8 && x < kTile - 8; },
         [](float x, float y) {
           return std::fmod(x + y, 20.0f) < 10 ? Rgba::Bytes(250, 200, 40) : Rgba::Bytes(38, 30, 48);
         });
  for (float y : {20.0f, 70.0f}) c.Line({16, y}, {kTile - 16, y}, 3, Rgba::Bytes(64, 70, 86));
  return c;
}

// A plank for moving platforms: 1 x 0.3 units, repeating along its length.
Canvas Platform() {
  using namespace palette;
  Canvas c(kTile, 27);
  c.RoundRect(0, 0, kTile, 27, 6, ink);
  c.RoundRect(3, 3, kTile - 6, 21, 4, woodDark);
  c.RoundRect(3, 3, kTile - 6, 15, 4, wood);
  c.Circle({12, 13}, 2.5f, ink);
  c.Circle({kTile - 12.0f, 13}, 2.5f, ink);
  return c;
}

}  // namespace

std::vector<Piece> TilePieces() {
  std::vector<Piece> out;
  out.push_back({"block", Block()});
  out.push_back({"door", Door()});
  out.push_back({"platform", Platform()});
  return out;
}

}  // namespace art
