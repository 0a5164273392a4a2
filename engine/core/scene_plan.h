#pragma once
// An expanded scene or template laid out for building: its objects in the order they are created
// (each parent before its children), with their names, paths, poses, component types and field
// values looked up and decoded once, so that a reload (a death) only creates objects, sets their
// fields and resolves their references.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/field_codec.h"
#include "engine/core/math.h"

namespace engine {

struct ScenePlan {
  ScenePlan() = default;
  // What the plan views includes its own texts: it moves, but is never copied.
  ScenePlan(ScenePlan&&) = default;
  ScenePlan& operator=(ScenePlan&&) = default;
  ScenePlan(const ScenePlan&) = delete;
  ScenePlan& operator=(const ScenePlan&) = delete;

  /// A field a component of the file sets, in the order its component lists them.
  struct Field {
    std::unique_ptr<const PreparedField> value;  // null for "enabled"
    bool enabled;
    std::string_view key;
    std::string_view file;  // the file that sets it, for errors in references
  };
  struct Component {
    const ComponentType* type;
    uint32_t firstField, endField;
  };
  struct Object {
    std::string_view name, tag, path;
    int layer;
    bool active;
    Vector3 position, scale;
    Quaternion rotation;
    int32_t parent;                 // index in `objects`, or -1 for a root
    const TemplateScope* scopes;    // the innermost template its references resolve in
    uint32_t firstComponent, endComponent;
  };

  /// Lays out `objects`, a list of expanded and checked objects, which must outlive the plan
  /// unchanged: the plan views its texts and values. Throws SceneError naming file, object and
  /// field for a bad value, the first in the order a build reads them.
  static ScenePlan Of(const nlohmann::json& objects);

  /// Index of the first object at `path` ("Player/GroundCheck"), or -1.
  int32_t FirstAt(std::string_view path) const {
    auto it = firstByPath.find(path);
    return it == firstByPath.end() ? -1 : static_cast<int32_t>(it->second);
  }

  std::vector<Object> objects;
  std::vector<Component> components;
  std::vector<Field> fields;

 private:
  void Add(const nlohmann::json& desc, int32_t parent, const TemplateScope* scopes, LoadContext& ctx);

  std::deque<std::string> paths;  // of objects below a root; a deque keeps what is viewed in place
  std::deque<TemplateScope> scopeChain;
  std::unordered_map<std::string_view, uint32_t> firstByPath;
};

}  // namespace engine
