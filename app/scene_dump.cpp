/*
 * Builds the JSON picture of the world by walking the engine's objects and, within each, its
 * components. A component contributes its described fields and whatever state it adds itself.
 * Nothing is changed in the engine, so the result is a snapshot of the moment of the call.
 */
#include "app/scene_dump.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace app {

using nlohmann::json;

namespace {

json Vec(engine::Vector3 v) { return {v.x, v.y, v.z}; }

json DumpComponent(const engine::Component& c) {
  json out = {{"type", c.TypeName()}, {"enabled", c.IsEnabledFlag()}};
  if (const engine::ComponentType* type = c.Type()) {
    json fields = json::object();
    // Each described field writes its own value, so a newly described field appears here without a
    // change to this code.
    for (const engine::FieldInfo& f : type->fields) fields[f.name] = f.write(c);
    if (!fields.empty()) out["fields"] = fields;
  }
  json state = json::object();
  c.DumpState(state);
  // Empty sections are left out, so a reader must allow for a missing "fields" or "state".
  if (!state.empty()) out["state"] = state;
  return out;
}

}  // namespace

json DumpScene(const engine::Engine& engine) {
  json objects = json::array();
  for (engine::GameObject* o : engine.Objects()) {
    engine::Transform* t = o->transform();
    json comps = json::array();
    // The transform is skipped because its values stand on the object itself; destroyed components
    // still in the list are skipped too.
    for (auto& c : o->Components())
      if (c && c->IsAlive() && c.get() != t) comps.push_back(DumpComponent(*c));
    objects.push_back({{"name", o->name()},
                       {"path", engine::ScenePath(o)},
                       {"tag", o->tag()},
                       {"layer", o->layer()},
                       {"active", o->activeSelf()},
                       {"activeInHierarchy", o->activeInHierarchy()},
                       {"persistent", o->IsPersistent()},
                       {"position", Vec(t->position())},
                       {"rotation", Vec(t->eulerAngles())},
                       {"scale", Vec(t->localScale())},
                       {"components", comps}});
  }
  return {{"scene", engine.ActiveSceneName()}, {"objects", objects}};
}

}  // namespace app
