/*
 * Turns JSON values from scene files into typed fields and reports the ones it rejects as a
 * SceneError carrying the file, object and field being read. References to other objects cannot be
 * looked up while objects are still being made, so they are queued together with the place and
 * template scopes in force at that moment. ResolveDeferred later puts that place back before
 * running each one, so findByPath has to be set and the objects built by then.
 */
#include "engine/core/field_codec.h"

#include <cmath>
#include <cstdio>

namespace engine {

void LoadContext::Fail(const std::string& message) const {
  std::string where(file);
  if (!objectPath.empty()) where.append(": object '").append(objectPath).append("'");
  if (!field.empty()) where.append(": field '").append(field).append("'");
  throw SceneError(where + ": " + message);
}

void LoadContext::Defer(std::function<void(LoadContext&)> resolve) {
  // The reference is reported against the file it is written in, a template's own file included.
  deferred.push_back({file, objectPath, field, scopes, std::move(resolve)});
}

void LoadContext::ResolveDeferred() {
  // A resolver must not call Defer, because growing the list would invalidate this loop.
  for (Deferred& d : deferred) {
    file = d.file;
    objectPath = d.objectPath;
    field = d.field;
    scopes = d.scopes;
    d.resolve(*this);
  }
  deferred.clear();
  file = objectPath = field = {};
  scopes = nullptr;
}

GameObject* LoadContext::Resolve(const std::string& path) {
  if (!findByPath) Fail("no object at path '" + path + "'");
  for (const TemplateScope* s = scopes; s; s = s->outer) {
    std::string_view rootName = s->rootName;
    // The slash check keeps whole names apart: root "Lid" takes "Lid" and "Lid/Hinge" but not
    // "Lidded".
    bool inside = path.starts_with(rootName) && (path.size() == rootName.size() || path[rootName.size()] == '/');
    if (!inside) continue;
    // With root "Lid" at "Room/Chest", the path "Lid/Hinge" becomes "Room/Chest/Hinge". A miss
    // goes on to the next scope out, and finally to the whole file.
    candidate.assign(s->rootPath).append(path, rootName.size());
    if (GameObject* o = findByPath(candidate)) return o;
  }
  GameObject* o = findByPath(path);
  if (!o) Fail("no object at path '" + path + "'");
  return o;
}

double SceneNumber(const nlohmann::json& j, LoadContext& ctx) {
  double v = j.get<double>();
  // Negated so that NaN, which fails this comparison, is rejected too; exactly 100000 still
  // passes.
  if (!(std::abs(v) <= kMaxSceneNumber))
    ctx.Fail("out of range: " + j.dump() + " (numbers are at most " + nlohmann::json(kMaxSceneNumber).dump() +
             " in size)");
  return v;
}

namespace {
float Number(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number in the list");
  return static_cast<float>(SceneNumber(j, ctx));
}
}  // namespace

void FieldCodec<Vector2>::Read(const nlohmann::json& j, Vector2& out, LoadContext& ctx) {
  if (!j.is_array() || j.size() != 2) ctx.Fail("expected [x, y]");
  out = {Number(j[0], ctx), Number(j[1], ctx)};
}

void FieldCodec<Vector3>::Read(const nlohmann::json& j, Vector3& out, LoadContext& ctx) {
  if (!j.is_array() || (j.size() != 2 && j.size() != 3)) ctx.Fail("expected [x, y, z]");
  out = {Number(j[0], ctx), Number(j[1], ctx), j.size() == 3 ? Number(j[2], ctx) : 0.0f};
}

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& out, LoadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    // The length picks the form: "#FF8000" gives 255, 128 and 0 and leaves alpha at 255, so
    // opaque.
    bool ok = (s.size() == 7 && std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3) ||
              (s.size() == 9 && std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4);
    if (!ok) ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
    out = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) ctx.Fail("expected a colour [r, g, b, a]");
  out = {Number(j[0], ctx), Number(j[1], ctx), Number(j[2], ctx), j.size() == 4 ? Number(j[3], ctx) : 1.0f};
}

void FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx) {
  if (j.is_number_integer()) {
    // Negative numbers count as integers here and are turned away by this check.
    if (!WholeNumberFits<uint32_t>(j)) ctx.Fail("out of range: a mask is 0 to 4294967295");
    out.value = j.get<uint32_t>();
    return;
  }
  if (!j.is_array()) ctx.Fail("expected a list of layer names");
  out.value = 0;
  for (auto& e : j) {
    if (!e.is_string()) ctx.Fail("expected a layer name");
    int layer = LayerMask::NameToLayer(e.get<std::string>());
    if (layer < 0) ctx.Fail("unknown layer '" + e.get<std::string>() + "'");
    // Layers 0 and 3 give 1 | 8 = 9; a repeated name changes nothing and an empty list leaves 0.
    out.value |= 1u << layer;
  }
}

void FieldCodec<TemplateRef>::Read(const nlohmann::json& j, TemplateRef& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.name.clear();
    return;
  }
  if (!j.is_string()) ctx.Fail("expected a template name");
  out.name = j.get<std::string>();
}

}  // namespace engine
