// Scene and template files read, their templates expanded and every object checked against the
// registry and the project, each error naming file, object and field.

#include <algorithm>

#include "engine/core/asset_library.h"
#include "engine/core/component_registry.h"
#include "engine/core/layer_mask.h"
#include "engine/core/scene_loader.h"

namespace engine {

namespace {

using nlohmann::json;

// Checked against the raw file entry, so the keys the expander adds itself, "scope",
// "instanceFile" and "overrides", are refused when a file spells them out.
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation",
                                   "scale", "components", "children", "template", "file"};

// A scene object starts at depth 1 and each template it goes through adds one. The test comes
// before loading, so 16 templates in a chain load and a seventeenth fails, which is what ends a
// template that includes itself.
constexpr int kMaxTemplateDepth = 16;
// Far beyond any stage; deeper trees would only exhaust the stack of every walk over them.
constexpr int kMaxHierarchyDepth = 64;
// Templates of copies of templates multiply: bound what one scene or spawn may become.
constexpr int kMaxExpandedObjects = 20000;

/// Expands templates and checks an object tree; every error names file and object.
class Expander {
 public:
  Expander(const AssetLibrary& a) : assets(a) {}

  // Starts from the template's finished object or from defaults, lays this entry's keys over it,
  // then adds children recursively. The result holds every basic key plus `components` and
  // `children`, which ScenePlan reads without testing for them.
  json ExpandObject(const json& in, const std::string& file, const std::string& parentPath, int depth) {
    LoadContext ctx;
    ctx.file = file;
    ctx.objectPath = parentPath;
    if (!in.is_object()) ctx.Fail("an object entry must be a JSON object");
    // Counts entries visited, not objects produced: an instance of a template with one child costs
    // three, the entry, the template's root and the child, though two objects result.
    if (++expandedObjects > kMaxExpandedObjects)
      ctx.Fail("the scene expands to more than " + std::to_string(kMaxExpandedObjects) + " objects");
    std::string name = in.contains("name") && in["name"].is_string() ? in["name"].get<std::string>() : "";
    std::string entryPath = parentPath.empty() ? name : parentPath + "/" + name;
    ctx.objectPath = entryPath;
    for (auto& [key, value] : in.items()) {
      if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
        ctx.Fail("unknown key '" + key + "'");
    }
    json out = json::object();
    if (in.contains("template")) {
      if (!in["template"].is_string()) ctx.Fail("'template' must be a template name");
      if (depth > kMaxTemplateDepth) ctx.Fail("templates nest too deep (a template includes itself?)");
      out = LoadTemplate(in["template"].get<std::string>(), depth + 1, ctx);
      // The template's own references start at its root's original name, whatever this
      // instance is called or wherever it sits.
      out["scope"] = out["name"];
    } else {
      out = {{"name", "GameObject"}, {"tag", "Untagged"}, {"layer", 0}, {"active", true},
             {"position", {0, 0, 0}}, {"rotation", {0, 0, 0}}, {"scale", {1, 1, 1}},
             {"components", json::array()}, {"children", json::array()}};
    }
    // Each given value replaces the inherited one whole: a position of [1,0,0] over a template's
    // [0,5,0] leaves no 5 behind.
    for (const char* key : {"name", "tag", "layer", "active", "position", "rotation", "scale"})
      if (in.contains(key)) out[key] = in[key];
    // A copy of a template keeps the template's file for what the template says; what this entry
    // overrides is reported against this file.
    bool fromTemplate = in.contains("template");
    out[fromTemplate ? "instanceFile" : "file"] = file;
    CheckBasics(out, ctx);
    std::string path = parentPath.empty() ? out["name"].get<std::string>()
                                          : parentPath + "/" + out["name"].get<std::string>();
    // From here errors use the final name: a nameless instance of a template whose object is
    // "Enemy", placed under "Level", is "Level/Enemy" and no longer "Level/".
    ctx.objectPath = path;
    if (in.contains("components"))
      MergeComponents(out["components"], in["components"], ctx, fromTemplate ? &out["overrides"] : nullptr);
    // Children are appended, not merged by name. One given here with the name of a template's
    // child becomes a second object, and path lookups keep finding the template's, which comes
    // first.
    json children = json::array();
    for (auto& child : out["children"]) children.push_back(child);  // from the template, already expanded
    if (in.contains("children")) {
      if (!in["children"].is_array()) ctx.Fail("'children' must be a list");
      if (++hierarchyDepth > kMaxHierarchyDepth)
        ctx.Fail("objects nest deeper than " + std::to_string(kMaxHierarchyDepth) + " levels");
      // `depth` passes unchanged, as it counts templates and not levels of children. The hierarchy
      // counter stays raised during the call, so children inside a template loaded there count on
      // from this level.
      for (auto& child : in["children"]) children.push_back(ExpandObject(child, file, path, depth));
      --hierarchyDepth;
    }
    out["children"] = children;
    return out;
  }

  // Expands with an empty parent path, so errors inside the template give paths from its own root.
  // A read failure is raised again through the caller's context, which holds the file and path of
  // the entry that asked for it.
  json LoadTemplate(const std::string& name, int depth, LoadContext& ctx) {
    std::string rel = AssetLibrary::TemplatePath(name);
    json t;
    try {
      t = assets.ReadJson(rel);
    } catch (const SceneError& e) {
      ctx.Fail(std::string("template '") + name + "': " + e.what());
    }
    if (t.contains("objects")) ctx.Fail("template '" + name + "' is a group; only scenes can include it");
    return ExpandObject(t, rel, "", depth);
  }

  json ExpandGroup(const std::string& name, int depth, const std::string& from) {
    std::string rel = AssetLibrary::TemplatePath(name);
    LoadContext ctx;
    ctx.file = from;
    json t;
    try {
      t = assets.ReadJson(rel);
    } catch (const SceneError& e) {
      ctx.Fail("include '" + name + "': " + e.what());
    }
    if (!t.contains("objects") || !t["objects"].is_array())
      ctx.Fail("include '" + name + "' must be a template with an \"objects\" list");
    if (depth > kMaxTemplateDepth) ctx.Fail("includes nest too deep");
    json out = json::array();
    for (auto& o : t["objects"]) out.push_back(ExpandObject(o, rel, "", depth));
    return out;
  }

 private:
  void CheckBasics(const json& o, LoadContext& ctx) {
    if (!o["name"].is_string()) ctx.Fail("'name' must be a string");
    if (!o["tag"].is_string()) ctx.Fail("'tag' must be a string");
    const auto& tags = assets.Project().tags;
    std::string tag = o["tag"].get<std::string>();
    // An empty tag list in the project switches this test off, and "Untagged" passes whatever the
    // list holds.
    if (!tags.empty() && tag != "Untagged" && std::find(tags.begin(), tags.end(), tag) == tags.end())
      ctx.Fail("tag '" + tag + "' is not defined in project.json");
    const json& layer = o["layer"];
    if (layer.is_string()) {
      if (LayerMask::NameToLayer(layer.get<std::string>()) < 0)
        ctx.Fail("layer '" + layer.get<std::string>() + "' is not defined in project.json");
    } else if (!WholeNumberFits<int>(layer) || layer.get<int>() < 0 || layer.get<int>() > 31) {
      ctx.Fail("'layer' must be a layer name or 0..31");
    }
    if (!o["active"].is_boolean()) ctx.Fail("'active' must be true or false");
    for (const char* key : {"position", "rotation", "scale"}) {
      ctx.field = key;
      // Decoded only so that the codec reports a bad value while the file and object are known;
      // the result is dropped and ScenePlan decodes again.
      Vector3 v;
      FieldCodec<Vector3>::Read(o[key], v, ctx);
    }
    ctx.field = {};
  }

  // `overrides`, when given, records each field set here as overrides[type][field].
  void MergeComponents(json& into, const json& given, LoadContext& ctx, json* overrides) {
    if (!given.is_array()) ctx.Fail("'components' must be a list");
    for (auto& c : given) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        ctx.Fail("each component needs a \"type\" with its class name");
      std::string type = c["type"].get<std::string>();
      const ComponentType* t = ComponentRegistry::Find(type);
      if (!t || !t->create) {
        ctx.field = "type";
        ctx.Fail("unknown component type '" + type + "'");
      }
      for (auto& [key, value] : c.items()) {
        // Recorded before the skip below, so that an overridden "enabled" is also traced to this
        // file.
        if (overrides) (*overrides)[type][key] = true;
        if (key == "type" || key == "enabled") continue;
        if (!t->FindField(key)) {
          ctx.field = key;
          ctx.Fail("component '" + type + "' has no field '" + key + "'");
        }
      }
      // Matches against what is already merged, so two entries of one type in the same list also
      // end up as one component. Update overwrites only the given fields: speed 3 and range 5 with
      // speed 8 laid over them give speed 8 and range 5.
      auto existing = std::find_if(into.begin(), into.end(), [&](const json& e) { return e["type"] == type; });
      if (existing != into.end())
        existing->update(c);
      else
        into.push_back(c);
    }
  }

  const AssetLibrary& assets;
  int expandedObjects = 0;
  int hierarchyDepth = 0;  // of the object being expanded, counted across templates
};

}  // namespace

SceneDescription SceneLoader::Parse(const AssetLibrary& assets, const std::string& sceneName) {
  SceneDescription scene;
  scene.name = sceneName;
  scene.file = AssetLibrary::ScenePath(sceneName);
  json j = assets.ReadJson(scene.file);
  LoadContext ctx;
  ctx.file = scene.file;
  if (!j.is_object()) ctx.Fail("a scene file must be a JSON object");
  for (auto& [key, value] : j.items())
    if (key != "include" && key != "objects") ctx.Fail("unknown key '" + key + "'");
  // One expander serves includes and objects alike, so the object limit covers the whole scene.
  // Includes go first, hence their objects win when a path occurs twice.
  Expander expander(assets);
  if (j.contains("include")) {
    if (!j["include"].is_array()) ctx.Fail("'include' must be a list of template names");
    for (auto& inc : j["include"]) {
      if (!inc.is_string()) ctx.Fail("'include' must be a list of template names");
      for (auto& o : expander.ExpandGroup(inc.get<std::string>(), 1, scene.file)) scene.objects.push_back(o);
    }
  }
  if (j.contains("objects")) {
    if (!j["objects"].is_array()) ctx.Fail("'objects' must be a list");
    for (auto& o : j["objects"]) scene.objects.push_back(expander.ExpandObject(o, scene.file, "", 1));
  }
  // Comes last because the plan views texts inside `scene.objects`; adding to the list afterwards
  // could leave those views dangling.
  scene.plan = ScenePlan::Of(scene.objects);
  return scene;
}

SceneDescription SceneLoader::ExpandTemplate(const AssetLibrary& assets, const std::string& templateName) {
  SceneDescription copy;
  copy.name = templateName;
  copy.file = AssetLibrary::TemplatePath(templateName);
  Expander expander(assets);
  LoadContext ctx;
  ctx.file = copy.file;
  copy.objects.push_back(expander.LoadTemplate(templateName, 1, ctx));
  copy.plan = ScenePlan::Of(copy.objects);
  return copy;
}

}  // namespace engine
