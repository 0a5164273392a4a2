#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/render.h"

namespace engine {

namespace {

constexpr int kCircleSegments = 32;

Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Outline of the shape in the object's local plane, before its transform.
std::vector<Vector2> LocalOutline(SpriteShape shape, Vector2 size) {
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  switch (shape) {
    case SpriteShape::Triangle:
      return {{-hx, -hy}, {hx, -hy}, {0, hy}};
    case SpriteShape::Circle: {
      std::vector<Vector2> out;
      out.reserve(kCircleSegments);
      for (int i = 0; i < kCircleSegments; ++i) {
        float a = 2 * 3.14159265358979323846f * i / kCircleSegments;
        out.push_back({hx * std::cos(a), hy * std::sin(a)});
      }
      return out;
    }
    case SpriteShape::Rectangle:
      break;
  }
  return {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
}

}  // namespace

void SpriteRenderer::Draw(Painter& painter, const CameraView& view) const {
  Color c = Multiply(tint, material);
  if (c.a <= 0) return;
  float bob = 0;
  if (Animator* animator = gameObject()->GetComponentInParent<Animator>())
    bob = animator->StrideOffset(size.y * transform()->lossyScale().y, Time::time());
  std::vector<Vector2> outline = LocalOutline(shape, size);
  for (Vector2& p : outline) {
    Vector3 world = transform()->TransformPoint(Vector3(p));
    p = view.ToScreen({world.x, world.y + bob});
  }
  painter.FillConvex(outline, c);
}

void SpriteRenderer::DumpState(nlohmann::json& out) const {
  out["color"] = FieldCodec<Color>::Write(tint);
  out["materialColor"] = FieldCodec<Color>::Write(material);
  out["visible"] = isActiveAndEnabled();
}

void SpriteRenderer::Describe(TypeBuilder<SpriteRenderer>& b) {
  b.Field("color", &SpriteRenderer::tint)
      .Field("materialColor", &SpriteRenderer::material)
      .Field("size", &SpriteRenderer::size)
      .Field("shape", &SpriteRenderer::shape)
      .Field<int>("sortingOrder", &SpriteRenderer::sortingOrder)
      .Field("sprite", &SpriteRenderer::image);
}

}  // namespace engine
