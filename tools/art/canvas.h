#pragma once
// A small anti-aliased painter for the game's generated art: filled shapes and strokes
// composited over an RGBA image, 16 samples per pixel. Pure arithmetic, so the same code
// paints the same pixels every time.

#include <functional>
#include <vector>

struct SDL_Surface;

namespace art {

/// A colour with straight alpha, channels 0..1.
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
  /// From 0..255 channels.
  static Rgba Bytes(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }
  Rgba WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  /// Mixed towards `other` by t (0 = this, 1 = other).
  Rgba Mix(Rgba other, float t) const;
};

struct Point {
  float x = 0, y = 0;
};

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return w; }
  int height() const { return h; }

  using Inside = std::function<bool(float x, float y)>;
  using Shade = std::function<Rgba(float x, float y)>;
  /// Paints the part of the box [x0, x1) x [y0, y1) inside the shape, over what is there.
  void Fill(float x0, float y0, float x1, float y1, const Inside& inside, const Shade& shade);
  void Fill(float x0, float y0, float x1, float y1, const Inside& inside, Rgba color);

  void Polygon(const std::vector<Point>& points, Rgba color);
  void Ellipse(Point center, float rx, float ry, Rgba color);
  void Circle(Point center, float r, Rgba color) { Ellipse(center, r, r, color); }
  void Rect(float x, float y, float width, float height, Rgba color);
  void RoundRect(float x, float y, float width, float height, float radius, Rgba color);
  /// A line with round ends.
  void Line(Point a, Point b, float width, Rgba color);
  /// Lines through the points with round joins; closed joins the last to the first.
  void Stroke(const std::vector<Point>& points, float width, Rgba color, bool closed);
  /// A rectangle shaded from `top` to `bottom`.
  void VerticalGradient(float x, float y, float width, float height, Rgba top, Rgba bottom);

  /// The image as a new RGBA surface (the caller frees it).
  SDL_Surface* ToSurface() const;

 private:
  int w, h;
  std::vector<float> pixels;  // premultiplied RGBA per pixel
};

}  // namespace art
