// The player: a round orange character with a sprout on its head, facing right, in a strip of
// five frames: standing, then four steps of a walk.

#include <cmath>

#include "tools/art/pieces.h"

namespace art {

namespace {

constexpr int kFrameWidth = 54;   // 0.6 units
constexpr int kFrameHeight = 81;  // 0.9 units

const Rgba kBody = Rgba::Bytes(247, 150, 52);
const Rgba kBodyShade = Rgba::Bytes(222, 112, 38);
const Rgba kBelly = Rgba::Bytes(255, 204, 130);
const Rgba kFarLimb = Rgba::Bytes(86, 64, 84);
const Rgba kCheek = Rgba::Bytes(240, 96, 110, 0.6f);

// One pose: where the feet and the near hand are, and how high the body rides.
struct Pose {
  float nearFoot, farFoot;  // x offset of each foot from under its hip
  float nearLift, farLift;  // how far each foot is off the ground
  float hand;               // x offset of the near hand
  float rise;               // body lift
};

void Leg(Canvas& c, Point hip, float dx, float lift, Rgba color) {
  Point foot{hip.x + dx, 73.5f - lift};
  c.Line(hip, foot, 7, color);
  c.Ellipse({foot.x + 2, foot.y + 1.5f}, 6.5f, 3.8f, color);
}

void DrawFrame(Canvas& c, float left, const Pose& p) {
  using namespace palette;
  float cx = left + 27, cy = 41 - p.rise;
  Leg(c, {cx + 4, cy + 18}, p.farFoot, p.farLift, kFarLimb);
  c.Line({cx - 4, cy + 4}, {cx - 4 - p.hand * 0.6f, cy + 14}, 6, kFarLimb);  // far arm, mostly hidden
  Leg(c, {cx - 5, cy + 18}, p.nearFoot, p.nearLift, ink);

  // Body with its outline, shading and belly.
  c.Ellipse({cx, cy}, 23.5f, 27, ink);
  c.Ellipse({cx, cy}, 20.5f, 24, kBodyShade);
  c.Ellipse({cx - 1.5f, cy - 2}, 18.5f, 21.5f, kBody);
  c.Ellipse({cx + 3, cy + 9}, 11, 10, kBelly);

  // Sprout on top: which way it leans shows the facing at a glance too.
  c.Line({cx, cy - 25}, {cx + 3, cy - 33}, 3, ink);
  c.Ellipse({cx + 8, cy - 34}, 6, 3.5f, grassDark);
  c.Ellipse({cx + 8, cy - 34.5f}, 4.5f, 2.2f, grass);

  // Face, looking right.
  c.Ellipse({cx + 5, cy - 6}, 6.5f, 8, ink);
  c.Ellipse({cx + 5, cy - 6}, 5, 6.5f, white);
  c.Ellipse({cx + 16, cy - 6}, 5, 7.5f, ink);
  c.Ellipse({cx + 16, cy - 6}, 3.6f, 6, white);
  c.Circle({cx + 7, cy - 5}, 3, ink);
  c.Circle({cx + 17.3f, cy - 5}, 2.6f, ink);
  c.Circle({cx + 6, cy - 6.5f}, 1.1f, white);
  c.Circle({cx + 16.6f, cy - 6.5f}, 0.9f, white);
  c.Stroke({{cx + 6, cy + 5}, {cx + 10, cy + 8}, {cx + 14.5f, cy + 5}}, 2.2f, ink, false);
  c.Ellipse({cx + 17, cy + 3}, 3, 2, kCheek);

  // Near arm over the body.
  Point shoulder{cx - 8, cy + 6};
  Point hand{shoulder.x + p.hand * 0.8f, cy + 14};
  c.Line(shoulder, hand, 5, kBodyShade);
  c.Circle(hand, 3.8f, kBodyShade);
}

}  // namespace

std::vector<Piece> CharacterPieces() {
  const Pose poses[] = {
      {-1, 1, 0, 0, 0, 0},    // standing
      {9, -8, 0, 3, -7, 0},   // near foot ahead
      {2, -1, 4, 0, 0, 2},    // passing
      {-8, 9, 3, 0, 7, 0},    // far foot ahead
      {-1, 2, 0, 4, 0, 2},    // passing
  };
  Canvas strip(kFrameWidth * 5, kFrameHeight);
  for (int i = 0; i < 5; ++i) DrawFrame(strip, static_cast<float>(i * kFrameWidth), poses[i]);
  std::vector<Piece> out;
  out.push_back({"player", std::move(strip)});
  return out;
}

}  // namespace art
