#pragma once
// Scene and template files (JSON) turned into game objects.
//
// A scene file: {"include": ["template", ...], "objects": [OBJECT, ...]}
// A template file: one OBJECT, or {"objects": [...]} for a group that scenes include.
// OBJECT: {"name", "tag", "layer", "active", "position": [x,y,z], "rotation": [ex,ey,ez] (degrees),
//          "scale": [x,y,z], "components": [{"type": "ClassName", FIELD: VALUE, ...}],
//          "children": [OBJECT, ...], "template": "name" (start from that template's object and
//          override what is given; components of a type the template has are merged field by field)}
// References to objects, transforms or components are scene paths from the file's root objects
// ("Player/GroundCheck").

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"
#include "engine/core/scene_plan.h"

namespace engine {

class AssetLibrary;
class Engine;
class GameObject;

/// A scene file with its includes and templates expanded, checked against the registry, and laid
/// out for building (or a template's object, as a description with one root).
struct SceneDescription {
  std::string name;
  std::string file;
  nlohmann::json objects = nlohmann::json::array();
  ScenePlan plan;  // of `objects`
};

struct SceneLoader {
  /// Reads and checks a scene. Throws SceneError naming file, object and field.
  static SceneDescription Parse(const AssetLibrary& assets, const std::string& sceneName);
  /// Creates the scene's objects in file order; nothing of it exists when it throws.
  /// Returns them (not yet awake) for the caller to activate.
  static std::vector<GameObject*> Create(Engine& engine, const SceneDescription& scene);
  /// Reads and checks a template's object with its own templates expanded. Throws SceneError.
  static SceneDescription ExpandTemplate(const AssetLibrary& assets, const std::string& templateName);
  /// A copy of an expanded template at a world position and rotation, awake at once; its
  /// references outside itself resolve in the active scene.
  static GameObject* CreateCopy(Engine& engine, const SceneDescription& expandedTemplate, Vector3 position,
                                Quaternion rotation);
};

}  // namespace engine
