/*
 * Flattens the nested JSON of expanded objects into three arrays, walking depth first and
 * appending each object before its children. Objects refer to their components, and components to
 * their fields, by half-open index ranges. Names and keys are kept as views into the JSON, and
 * only composed paths are stored here. Values are decoded and prepared during the walk, so a bad
 * component value fails before anything is built.
 */
#include "engine/core/scene_plan.h"

#include "engine/core/component_registry.h"
#include "engine/core/layer_mask.h"

namespace engine {

namespace {

using nlohmann::json;

const std::string& Text(const json& j) { return j.get_ref<const std::string&>(); }

// The file that sets a component field of the expanded object `desc`: the file of a template's
// copy for what the copy overrides, else the file the object comes from.
std::string_view FileOf(const json& desc, const std::string& type, const std::string& field) {
  auto overrides = desc.find("overrides");
  if (overrides != desc.end()) {
    auto ofType = overrides->find(type);
    if (ofType != overrides->end() && ofType->contains(field)) return Text(desc["instanceFile"]);
  }
  return Text(desc["file"]);
}

Vector3 Decode(const json& j) {
  // Checked when the file was expanded; the context only serves the codec's signature.
  LoadContext ctx;
  Vector3 v;
  FieldCodec<Vector3>::Read(j, v, ctx);
  return v;
}

}  // namespace

ScenePlan ScenePlan::Of(const json& objects) {
  ScenePlan plan;
  LoadContext ctx;
  for (const json& o : objects) plan.Add(o, -1, nullptr, ctx);
  return plan;
}

void ScenePlan::Add(const json& desc, int32_t parent, const TemplateScope* scopes, LoadContext& ctx) {
  const std::string& name = Text(desc["name"]);
  std::string_view path = name;
  // A root's path views its name in the JSON; a child's, such as "Player/GroundCheck", has no text
  // there to view and is stored in `paths`.
  if (parent >= 0) path = paths.emplace_back(std::string(objects[parent].path) + "/" + name);
  auto index = static_cast<uint32_t>(objects.size());
  firstByPath.try_emplace(path, index);  // the first object at a path is the one references find
  // Applies to this object and everything below it; siblings keep the caller's pointer. The new
  // entry is given the enclosing scope, so nested templates form a chain.
  if (auto scope = desc.find("scope"); scope != desc.end())
    scopes = &scopeChain.emplace_back(TemplateScope{Text(*scope), path, scopes});

  const json& layer = desc["layer"];
  Object o;
  o.name = name;
  o.tag = Text(desc["tag"]);
  o.path = path;
  o.layer = layer.is_string() ? LayerMask::NameToLayer(Text(layer)) : layer.get<int>();
  o.active = desc["active"].get<bool>();
  o.position = Decode(desc["position"]);
  o.rotation = Quaternion::Euler(Decode(desc["rotation"]));
  o.scale = Decode(desc["scale"]);
  o.parent = parent;
  o.scopes = scopes;
  o.firstComponent = static_cast<uint32_t>(components.size());
  ctx.objectPath = path;
  for (const json& c : desc["components"]) {
    const ComponentType* type = ComponentRegistry::Find(Text(c["type"]));
    // The end is filled in once the fields are added; a component that sets none gets an empty
    // range.
    Component planned{type, static_cast<uint32_t>(fields.size()), 0};
    for (auto& [key, value] : c.items()) {
      if (key == "type") continue;
      Field& field = fields.emplace_back(Field{nullptr, false, key, FileOf(desc, type->name, key)});
      ctx.file = field.file;
      ctx.field = key;
      if (key == "enabled") {
        if (!value.is_boolean()) ctx.Fail("expected true or false");
        if (!type->behaviour) ctx.Fail("component '" + type->name + "' cannot be disabled");
        field.enabled = value.get<bool>();
        continue;
      }
      try {
        // The expander has refused unknown field names, so FindField's result is used without a
        // test.
        field.value = type->FindField(key)->prepare(value, ctx);
      } catch (const FieldError& e) {
        ctx.Fail(e.what());
      } catch (const nlohmann::json::exception& e) {
        ctx.Fail(e.what());
      }
    }
    ctx.field = {};
    planned.endField = static_cast<uint32_t>(fields.size());
    components.push_back(planned);
  }
  o.endComponent = static_cast<uint32_t>(components.size());
  // Must come before the recursion: `index` was taken as the list's size on entry, and the
  // children are given it as their parent.
  objects.push_back(o);
  for (const json& child : desc["children"]) Add(child, static_cast<int32_t>(index), scopes, ctx);
}

}  // namespace engine
