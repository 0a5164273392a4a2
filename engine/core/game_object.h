#pragma once
// Game objects: named, tagged holders of components, arranged in a hierarchy.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class Engine;

/// A scene object. Owned by the engine (in its scene or the persistent set); hold it by Ref.
class GameObject : public Object {
 public:
  /// Use Create; the engine owns every object.
  explicit GameObject(std::string name = "GameObject");
  /// A new active object with a Transform in the active scene of the current engine.
  static GameObject* Create(std::string name = "GameObject");
  ~GameObject() override;

  const std::string& name() const { return objectName; }
  void SetName(std::string n) { objectName = std::move(n); }
  const std::string& tag() const { return objectTag; }
  void SetTag(std::string t) { objectTag = std::move(t); }
  bool CompareTag(std::string_view t) const { return objectTag == t; }
  int layer() const { return objectLayer; }
  void SetLayer(int l) { objectLayer = l; }

  bool activeSelf() const { return selfActive; }
  /// Active itself and every ancestor active; kept up to date by SetActive and reparenting, so
  /// reading it costs nothing.
  bool activeInHierarchy() const { return hierarchyActive; }
  /// Activation runs Awake (first time) and OnEnable on the components of every object that
  /// becomes active in the hierarchy; deactivation runs OnDisable and stops their routines.
  void SetActive(bool value);

  Transform* transform() const { return transformComponent; }

  /// Adds a component; Awake and OnEnable run at once when the object is active.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), &ComponentRegistry::TypeOf<T>());
    return raw;
  }
  /// Adds a component by its registered class name; nullptr (and an error line) when unknown.
  Component* AddComponent(std::string_view typeName);
  /// A component of a registered class that can be made without arguments.
  Component* AddComponent(const ComponentType& type);

  template <class T>
  T* GetComponent() const {
    for (auto& c : comps)
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : comps)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// First live component whose registered class name is exactly typeName.
  Component* GetComponent(std::string_view typeName) const;
  /// On this object or its nearest ancestor that has one.
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->ParentObject())
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  /// On this object or any descendant (depth first), active ones unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (includeInactive || activeInHierarchy())
      if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transformComponent->children())
      if (T* t = child->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& Components() const { return comps; }
  GameObject* ParentObject() const {
    Transform* p = transformComponent->parent();
    return p ? p->gameObject() : nullptr;
  }

  /// First active object with this name, in creation order; nullptr when none.
  static GameObject* Find(std::string_view name);
  /// First active object with this tag, in creation order; nullptr when none.
  static GameObject* FindWithTag(std::string_view tag);
  /// Every active object with this tag, in creation order.
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  /// Creation sequence number (scene-file order, then order of instantiation).
  uint64_t CreationIndex() const { return creationIndex; }
  /// True while the object belongs to the persistent set (kept across scene loads).
  bool IsPersistent() const { return persistent; }
  bool IsMarkedForDestroy() const { return destroyMarked; }
  /// Moves on whenever an object may have left play: marked for destruction, deactivated or
  /// moved in the hierarchy. Equal to a value read before: every object then active and unmarked
  /// (itself and above) still is, so a reader can skip asking each one.
  static uint64_t LeavingChanges();
  /// The engine whose world holds this object; nullptr while the scene or template it comes
  /// from is still being built.
  Engine* SceneEngine() const { return registered ? engine : nullptr; }

 private:
  friend class Engine;
  friend class Transform;
  void Attach(std::unique_ptr<Component> c, const ComponentType* type);
  void SetActiveInternal(bool value, bool runHooks);
  /// Recomputes activeInHierarchy of this object and its descendants (after a change above).
  void RefreshHierarchyActive();
  void MarkDestroyed();
  static uint64_t leavingChanges;

  std::string objectName;
  std::string objectTag = "Untagged";
  int objectLayer = 0;
  bool selfActive = true;
  bool hierarchyActive = true;
  bool persistent = false;
  bool destroyMarked = false;
  bool registered = false;  // false only while a scene or template is being built
  uint64_t creationIndex = 0;
  size_t slot = 0;             // index in the engine's object list
  bool hasEmptySlots = false;  // a destroyed component left an empty slot in comps
  Transform* transformComponent = nullptr;
  std::vector<std::unique_ptr<Component>> comps;
  Engine* engine = nullptr;
};

/// For a pass over many objects: whether any may have left play since this watch's last pass
/// (GameObject::LeavingChanges moved), so that the pass asks each object only then.
class LeavingWatch {
 public:
  /// True when objects may have left since the last call, or when `checkAll` asks for it anyway.
  bool MayHaveLeft(bool checkAll) {
    const uint64_t now = GameObject::LeavingChanges();
    const bool changed = checkAll || now != seen;
    seen = now;
    return changed;
  }

 private:
  uint64_t seen = 0;
};

template <class T>
T* Component::GetComponent() const {
  return owner ? owner->GetComponent<T>() : nullptr;
}

/// Destroys the object (with its children) or the component at the end of the frame.
void Destroy(Object* target);
/// Moves a root object (and its children) to the persistent set; a child object's root moves.
void DontDestroyOnLoad(GameObject* object);

}  // namespace engine

namespace engine {

template <class T>
T* ReferenceTarget(GameObject* object) {
  if (!object) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    return object;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return object->transform();
  } else {
    return object->GetComponent<T>();
  }
}

template <class T>
nlohmann::json FieldCodec<Ref<T>>::Write(const Ref<T>& r) {
  T* t = r.Get();
  if (!t) return nullptr;
  if constexpr (std::is_same_v<T, GameObject>) {
    return ScenePath(t);
  } else {
    return ScenePath(t->gameObject());
  }
}

}  // namespace engine
