/*
 * Turns a laid-out plan into live objects in two passes: the first creates the objects with their
 * parents, poses and components, the second resolves references, since a field may name an object
 * created after it. Both entry points discard what was built when either pass throws. A scene's
 * objects are handed back for the caller to activate, while a copy may also refer to the active
 * scene, and is placed and activated here.
 */
#include "engine/core/scene_loader.h"

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

namespace {

/// Creates the objects of a plan in its order, then resolves the references between them.
class Builder {
 public:
  Builder(Engine& e, const ScenePlan& p) : engine(e), plan(p) { built.reserve(plan.objects.size()); }

  void Build() {
    for (const ScenePlan::Object& po : plan.objects) {
      GameObject* o = engine.CreateObject(std::string(po.name), true);
      built.push_back(o);
      o->SetTag(std::string(po.tag));
      o->SetLayer(po.layer);
      // Parents precede their children in the plan, so `built[po.parent]` exists already; the
      // local pose is set after attaching because it is relative to that parent.
      if (po.parent >= 0) o->transform()->SetParent(built[po.parent]->transform(), false);
      o->transform()->SetLocalPosition(po.position);
      o->transform()->SetLocalRotation(po.rotation);
      o->transform()->SetLocalScale(po.scale);
      o->SetActive(po.active);
      ctx.objectPath = po.path;
      ctx.scopes = po.scopes;
      for (uint32_t k = po.firstComponent; k < po.endComponent; ++k) AddComponent(o, plan.components[k]);
    }
  }

  // Paths are looked up in the plan first, whose indices match `built`, and only then through
  // `fallback`, so a copy prefers its own objects to the scene's.
  void ResolveReferences(GameObject* (*fallback)(std::string_view)) {
    ctx.findByPath = [this, fallback](std::string_view path) -> GameObject* {
      int32_t at = plan.FirstAt(path);
      if (at >= 0) return built[at];
      return fallback ? fallback(path) : nullptr;
    };
    ctx.ResolveDeferred();
  }

  Engine& engine;
  const ScenePlan& plan;
  LoadContext ctx;
  std::vector<GameObject*> built;

 private:
  void AddComponent(GameObject* o, const ScenePlan::Component& pc) {
    Component* comp = o->AddComponent(*pc.type);
    for (uint32_t f = pc.firstField; f < pc.endField; ++f) {
      const ScenePlan::Field& field = plan.fields[f];
      if (!field.value) {  // "enabled", on a Behaviour: checked when the plan was made
        static_cast<Behaviour*>(comp)->SetEnabled(field.enabled);
        continue;
      }
      // A reference's resolution names the field it is set in.
      ctx.file = field.file;
      ctx.field = field.key;
      field.value->SetOn(*comp, ctx);
    }
  }
};

// "Player/GroundCheck" is looked for under each root named "Player" in turn; one lacking the child
// does not end the search.
GameObject* FindInActiveScene(std::string_view path) {
  std::string_view head = path.substr(0, path.find('/'));
  for (GameObject* o : Engine::Current().Objects()) {
    if (o->ParentObject() || o->name() != head) continue;
    if (head.size() == path.size()) return o;
    if (Transform* t = o->transform()->Find(path.substr(head.size() + 1))) return t->gameObject();
  }
  return nullptr;
}

}  // namespace

std::vector<GameObject*> SceneLoader::Create(Engine& engine, const SceneDescription& scene) {
  Builder builder(engine, scene.plan);
  try {
    builder.Build();
    builder.ResolveReferences(nullptr);
  } catch (...) {
    engine.DiscardBuilt(builder.built);
    throw;
  }
  return std::move(builder.built);
}

GameObject* SceneLoader::CreateCopy(Engine& engine, const SceneDescription& copy, Vector3 position,
                                    Quaternion rotation) {
  Builder builder(engine, copy.plan);
  try {
    builder.Build();
    builder.ResolveReferences(FindInActiveScene);
  } catch (...) {
    engine.DiscardBuilt(builder.built);
    throw;
  }
  GameObject* root = builder.built.front();
  // The world pose replaces the template root's own and is set before activation, so components
  // wake in place.
  root->transform()->SetPosition(position);
  root->transform()->SetRotation(rotation);
  engine.Activate(builder.built);
  return root;
}

}  // namespace engine
