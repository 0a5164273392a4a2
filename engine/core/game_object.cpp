/*
 * Keeps a hierarchy of objects and their components in step with the engine's activation hooks.
 * Each object caches whether it and its ancestors are all active; a change to one flag recomputes
 * the cache below it first, and only then are components disabled or awoken, so hooks see settled
 * flags. Components are owned by their object's list, with the Transform in first place from
 * construction. Hooks may change the hierarchy while they run, so the activation paths check it
 * again.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/error_boundary.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Shared by all objects and only counting up, so the hook lists can sort one object's components
// by when they were attached.
uint64_t nextAttachOrder = 1;

// A list of objects borrowed from lists kept for their capacity, so that activating and
// deactivating allocate nothing once warm. A change made from a hook it runs borrows another.
class ObjectList {
 public:
  ObjectList() {
    if (!Kept().empty()) {
      list.swap(Kept().back());
      Kept().pop_back();
    }
    list.clear();
  }
  // Handed back with its old contents, which the next borrower clears; only the capacity matters.
  ~ObjectList() { Kept().push_back(std::move(list)); }
  ObjectList(const ObjectList&) = delete;
  ObjectList& operator=(const ObjectList&) = delete;
  std::vector<GameObject*>& operator*() { return list; }

 private:
  // Never destroyed, so that an object deactivated as the process ends still finds it.
  static std::vector<std::vector<GameObject*>>& Kept() {
    thread_local auto* kept = new std::vector<std::vector<GameObject*>>;
    return *kept;
  }
  std::vector<GameObject*> list;
};
}  // namespace

GameObject::GameObject(std::string name) : objectName(std::move(name)) {
  auto t = std::make_unique<Transform>();
  t->owner = this;
  t->ownerTransform = t.get();
  t->type = &ComponentRegistry::TypeOf<Transform>();
  // Marked as already awoken and started because the Transform goes in here directly, not through
  // Attach, and gets no Awake call.
  t->awoken = true;
  t->started = true;
  t->attachOrder = nextAttachOrder++;
  transformComponent = t.get();
  comps.push_back(std::move(t));
}

GameObject::~GameObject() {
  Kill();
  // Later components may refer to earlier ones (the Transform is first): go in reverse.
  while (!comps.empty()) comps.pop_back();
}

// One counter for all objects. It starts at 0 like LeavingWatch::seen, so a watch first asked
// before any change reports nothing.
uint64_t GameObject::leavingChanges = 0;

uint64_t GameObject::LeavingChanges() { return leavingChanges; }

void GameObject::MarkDestroyed() {
  destroyMarked = true;
  ++leavingChanges;
}

void GameObject::RefreshHierarchyActive() {
  ++leavingChanges;
  // A loop, not recursion: hierarchies may be thousands deep.
  ObjectList borrowed;
  std::vector<GameObject*>& stack = *borrowed;
  stack.push_back(this);
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    GameObject* parent = o->ParentObject();
    // The parent's flag is final by now: children are pushed only after their parent has been
    // updated.
    bool active = o->selfActive && (!parent || parent->hierarchyActive);
    const bool changed = active != o->hierarchyActive;
    if (!changed && o != this) continue;  // its subtree is already right
    o->hierarchyActive = active;
    // Its components leave the frame's hooks while it is out of play, and come back with it.
    if (changed && o->engine && o->registered)
      for (const auto& c : o->comps)
        if (c) o->engine->Relist(*c);
    for (Transform* t : o->transformComponent->children()) stack.push_back(t->gameObject());
  }
}

void GameObject::SetActive(bool value) { SetActiveInternal(value, true); }

namespace {
// Objects at and below `root` that are active in the hierarchy, parents first.
void CollectActive(GameObject* root, std::vector<GameObject*>& out) {
  // Looks at own flags only, so the caller must know that everything above the root is active.
  if (!root->activeSelf()) return;
  out.push_back(root);
  for (Transform* t : root->transform()->children()) CollectActive(t->gameObject(), out);
}
}  // namespace

void GameObject::SetActiveInternal(bool value, bool runHooks) {
  if (selfActive == value) return;
  GameObject* parent = ParentObject();
  bool parentActive = !parent || parent->activeInHierarchy();
  ObjectList borrowed;
  std::vector<GameObject*>& affected = *borrowed;
  if (!value) {
    // Collected before the flag drops, since CollectActive would stop at once on an inactive root.
    if (parentActive) CollectActive(this, affected);
    selfActive = false;
    RefreshHierarchyActive();
    if (!runHooks || !engine) return;
    // Indexed with the size read anew each time, because a hook may add components and so move the
    // list; a slot may also be empty.
    for (GameObject* o : affected)
      for (size_t k = 0; k < o->comps.size(); ++k)
        if (o->comps[k]) engine->DisableComponent(o->comps[k].get());
    return;
  }
  selfActive = true;
  RefreshHierarchyActive();
  // Under an inactive parent only the flag changes; the hooks wait until an ancestor's activation
  // reaches this object.
  if (!runHooks || !engine || !parentActive || !registered) return;
  CollectActive(this, affected);
  // A hook run for an earlier object may have switched this one off again.
  for (GameObject* o : affected)
    if (o->activeInHierarchy()) engine->Awaken(o);
}

void GameObject::Attach(std::unique_ptr<Component> c, const ComponentType* type) {
  Component* raw = c.get();
  raw->owner = this;
  raw->ownerTransform = transformComponent;
  raw->type = type;
  raw->hookMask = type->hookMask;
  raw->attachOrder = nextAttachOrder++;
  comps.push_back(std::move(c));
  if (!engine || !registered || !activeInHierarchy()) return;
  raw->awoken = true;
  RunGuarded(raw, "Awake", [raw] { raw->Awake(); });
  // Awake may have destroyed or disabled the component, or deactivated the object; then it is not
  // enabled.
  if (raw->IsAlive() && raw->IsEnabledFlag() && activeInHierarchy()) engine->EnableComponent(raw);
}

Component* GameObject::AddComponent(std::string_view typeName) {
  const ComponentType* type = ComponentRegistry::Find(typeName);
  if (!type || !type->create) {
    Log::Error("Can't add component '" + std::string(typeName) + "' to '" + objectName +
               "': no component class of that name");
    return nullptr;
  }
  return AddComponent(*type);
}

Component* GameObject::AddComponent(const ComponentType& type) {
  // The type must have a create function; the lookup by name has already ruled out those without
  // one.
  auto c = type.create();
  Component* raw = c.get();
  Attach(std::move(c), &type);
  return raw;
}

Component* GameObject::GetComponent(std::string_view typeName) const {
  for (auto& c : comps)
    if (c && c->IsAlive() && c->TypeName() == typeName) return c.get();
  return nullptr;
}

namespace {
template <class Pred>
std::vector<GameObject*> FindActive(Pred pred, bool firstOnly) {
  std::vector<GameObject*> out;
  Engine* e = Engine::CurrentOrNull();
  if (!e) return out;
  for (GameObject* o : e->Objects()) {
    if (o->activeInHierarchy() && pred(*o)) {
      out.push_back(o);
      if (firstOnly) break;
    }
  }
  return out;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  auto found = FindActive([name](const GameObject& o) { return o.name() == name; }, true);
  return found.empty() ? nullptr : found.front();
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  auto found = FindActive([tag](const GameObject& o) { return o.tag() == tag; }, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  return FindActive([tag](const GameObject& o) { return o.tag() == tag; }, false);
}

GameObject* GameObject::Create(std::string name) { return Engine::Current().CreateObject(std::move(name)); }

void Destroy(Object* target) {
  if (!target) return;
  Engine::Current().MarkForDestroy(target);
}

void DontDestroyOnLoad(GameObject* object) {
  if (object) Engine::Current().MoveToPersistent(object);
}

std::string ScenePath(const GameObject* object) {
  std::string path = object->name();
  // Prepends one name per step up: "Hinge", then "Lid/Hinge", then "Chest/Lid/Hinge". The object
  // must not be null.
  for (const GameObject* p = object->ParentObject(); p; p = p->ParentObject()) path = p->name() + "/" + path;
  return path;
}

}  // namespace engine
