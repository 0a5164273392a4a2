/*
 * Converts sprites, shapes and draw modes to and from JSON, and enters the render components in
 * the registry. The readers report bad input through the load context, and the writers produce
 * strings that the readers accept.
 */
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/render/render.h"

namespace engine {

void FieldCodec<Sprite>::Read(const nlohmann::json& j, Sprite& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.name.clear();
    return;
  }
  if (!j.is_string()) ctx.Fail("expected a sprite name string or null");
  out.name = j.get<std::string>();
  try {
    out.image = SpriteImage::Load(out.name);
  } catch (const std::runtime_error& e) {
    ctx.Fail(e.what());
  }
}

nlohmann::json FieldCodec<Sprite>::Write(const Sprite& s) {
  // Only the name is stored, as Read finds the image from it again. An empty name becomes null,
  // which Read takes as no sprite.
  return s.name.empty() ? nlohmann::json(nullptr) : nlohmann::json(s.name);
}

void FieldCodec<SpriteShape>::Read(const nlohmann::json& j, SpriteShape& out, LoadContext& ctx) {
  // A value that is not a string becomes empty text, matches no shape and reaches the same Fail.
  // Matching is case-sensitive, so "circle" fails too.
  std::string v = j.is_string() ? j.get<std::string>() : "";
  if (v == "Rectangle") out = SpriteShape::Rectangle;
  else if (v == "Triangle") out = SpriteShape::Triangle;
  else if (v == "Circle") out = SpriteShape::Circle;
  else ctx.Fail("expected \"Rectangle\", \"Triangle\" or \"Circle\"");
}

nlohmann::json FieldCodec<SpriteShape>::Write(SpriteShape s) {
  switch (s) {
    case SpriteShape::Triangle:
      return "Triangle";
    case SpriteShape::Circle:
      return "Circle";
    case SpriteShape::Rectangle:
      // Leaves the switch to share the final return, which also covers values outside the enum.
      break;
  }
  return "Rectangle";
}

void FieldCodec<SpriteDrawMode>::Read(const nlohmann::json& j, SpriteDrawMode& out, LoadContext& ctx) {
  std::string v = j.is_string() ? j.get<std::string>() : "";
  if (v == "Simple") out = SpriteDrawMode::Simple;
  else if (v == "Tiled") out = SpriteDrawMode::Tiled;
  else ctx.Fail("expected \"Simple\" or \"Tiled\"");
}

nlohmann::json FieldCodec<SpriteDrawMode>::Write(SpriteDrawMode m) {
  return m == SpriteDrawMode::Tiled ? "Tiled" : "Simple";
}

void RegisterRenderComponents() {
  ComponentRegistry::Register<Camera>("Camera");
  ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
  ComponentRegistry::Register<LineRenderer>("LineRenderer");
  ComponentRegistry::Register<Animator>("Animator");
}

}  // namespace engine
