#pragma once
// How designer-set field values are read from scene files and written for dumps.

#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class GameObject;
class Transform;
class Component;

/// A bad scene or template file. The message names the file, the object and the field.
class SceneError : public std::runtime_error {
 public:
  explicit SceneError(const std::string& what) : std::runtime_error(what) {}
};

/// A value that is wrong in itself; LoadContext adds where it was found.
class FieldError : public std::runtime_error {
 public:
  explicit FieldError(const std::string& what) : std::runtime_error(what) {}
};

/// Names a template file under assets/templates (for spawners and the like).
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};

/// A template being built and the templates around it: a reference inside it that starts with the
/// template root's own name ("Lid/Hinge") is looked up from where that root is in the file.
struct TemplateScope {
  std::string_view rootName;
  std::string_view rootPath;
  const TemplateScope* outer = nullptr;
};

/// State of one scene or template being built: where we are (for error messages) and the
/// references to resolve once every object exists. The texts it views (file names, paths, field
/// names) belong to the description being built and outlive the load.
class LoadContext {
 public:
  std::string_view file;
  std::string_view objectPath;
  std::string_view field;
  /// Finds an object of the file being loaded by its path ("Player/GroundCheck").
  std::function<GameObject*(std::string_view path)> findByPath;
  /// The innermost template being built, or null outside templates.
  const TemplateScope* scopes = nullptr;

  [[noreturn]] void Fail(const std::string& message) const;
  /// Runs `resolve` once every object of the file exists; errors inside it name this field.
  void Defer(std::function<void(LoadContext&)> resolve);
  /// Runs what was deferred, in the order it was deferred.
  void ResolveDeferred();
  /// Runs `read`; false when what it read refers to objects (it deferred a resolution, which is
  /// dropped: there are no objects to resolve against yet).
  template <class Read>
  bool DecodesAlone(Read read) {
    size_t before = deferred.size();
    read();
    if (deferred.size() == before) return true;
    deferred.erase(deferred.begin() + static_cast<std::ptrdiff_t>(before), deferred.end());
    return false;
  }
  GameObject* Resolve(const std::string& path);

 private:
  struct Deferred {
    std::string_view file, objectPath, field;
    const TemplateScope* scopes;
    std::function<void(LoadContext&)> resolve;
  };
  std::vector<Deferred> deferred;
  std::string candidate;  // a path inside a template scope, built without a new string each time
};

/// Largest magnitude of a number with a fraction in a scene file: far beyond any stage, and small
/// enough that sizes, positions and their products stay finite in the physics engine's floats.
constexpr double kMaxSceneNumber = 1e5;

/// True for a JSON whole number that T can hold (checked before any narrowing).
template <class T>
bool WholeNumberFits(const nlohmann::json& j) {
  if (j.is_number_unsigned()) return std::in_range<T>(j.get<std::uint64_t>());
  if (j.is_number_integer()) return std::in_range<T>(j.get<std::int64_t>());
  return false;
}

/// A number of a scene file within ±kMaxSceneNumber; fails naming the limit otherwise.
double SceneNumber(const nlohmann::json& j, LoadContext& ctx);

template <class T, class Enable = void>
struct FieldCodec;

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const nlohmann::json& j, T& out, LoadContext& ctx) {
    if (!j.is_number()) ctx.Fail("expected a number");
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) ctx.Fail("expected a whole number");
      if (!WholeNumberFits<T>(j))
        ctx.Fail("out of range: expected " + std::to_string(std::numeric_limits<T>::min()) + " to " +
                 std::to_string(std::numeric_limits<T>::max()));
      out = j.get<T>();
    } else {
      out = static_cast<T>(SceneNumber(j, ctx));
    }
  }
  static nlohmann::json Write(T v) { return v; }
};

template <>
struct FieldCodec<bool> {
  static void Read(const nlohmann::json& j, bool& out, LoadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    out = j.get<bool>();
  }
  static nlohmann::json Write(bool v) { return v; }
};

template <>
struct FieldCodec<std::string> {
  static void Read(const nlohmann::json& j, std::string& out, LoadContext& ctx) {
    if (j.is_null()) {
      out.clear();
      return;
    }
    if (!j.is_string()) ctx.Fail("expected a string");
    out = j.get<std::string>();
  }
  static nlohmann::json Write(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vector2> {
  static void Read(const nlohmann::json& j, Vector2& out, LoadContext& ctx);
  static nlohmann::json Write(Vector2 v) { return {v.x, v.y}; }
};
template <>
struct FieldCodec<Vector3> {
  static void Read(const nlohmann::json& j, Vector3& out, LoadContext& ctx);
  static nlohmann::json Write(Vector3 v) { return {v.x, v.y, v.z}; }
};
template <>
struct FieldCodec<Color> {
  /// [r, g, b] or [r, g, b, a] with channels 0..1, or "#RRGGBB" / "#RRGGBBAA".
  static void Read(const nlohmann::json& j, Color& out, LoadContext& ctx);
  static nlohmann::json Write(Color c) { return {c.r, c.g, c.b, c.a}; }
};
template <>
struct FieldCodec<LayerMask> {
  /// A list of layer names, or the mask as a whole number.
  static void Read(const nlohmann::json& j, LayerMask& out, LoadContext& ctx);
  static nlohmann::json Write(LayerMask m) { return m.value; }
};
template <>
struct FieldCodec<TemplateRef> {
  static void Read(const nlohmann::json& j, TemplateRef& out, LoadContext& ctx);
  static nlohmann::json Write(const TemplateRef& t) { return t.name; }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static void Read(const nlohmann::json& j, std::vector<T>& out, LoadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list");
    // Elements that resolve later (references) need stable addresses: size first, then fill.
    out.assign(j.size(), T{});
    for (size_t i = 0; i < j.size(); ++i) FieldCodec<T>::Read(j[i], out[i], ctx);
  }
  static nlohmann::json Write(const std::vector<T>& v) {
    nlohmann::json a = nlohmann::json::array();
    for (auto& e : v) a.push_back(FieldCodec<T>::Write(e));
    return a;
  }
};

/// Scene path of an object: names from the root down, joined by "/".
std::string ScenePath(const GameObject* object);
/// Resolves a reference target on an object: the object itself, its Transform, or its
/// component of type T. Defined in game_object.cpp's neighbourhood (needs the full types).
template <class T>
T* ReferenceTarget(GameObject* object);

template <class T>
struct FieldCodec<Ref<T>> {
  /// A scene path string, or null for unset. Resolved after every object of the file exists.
  static void Read(const nlohmann::json& j, Ref<T>& out, LoadContext& ctx) {
    if (j.is_null()) {
      out.Reset();
      return;
    }
    if (!j.is_string()) ctx.Fail("expected a scene path string or null");
    std::string path = j.get<std::string>();
    Ref<T>* slot = &out;
    ctx.Defer([slot, path](LoadContext& c) {
      GameObject* o = c.Resolve(path);
      T* target = ReferenceTarget<T>(o);
      if (!target) c.Fail("object '" + path + "' has no component of the field's type");
      *slot = Ref<T>(target);
    });
  }
  static nlohmann::json Write(const Ref<T>& r);
};

}  // namespace engine
