#pragma once
// Components: the pieces of behaviour attached to game objects, and the hooks the engine calls.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "engine/core/ref.h"
#include "engine/core/slab_pool.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
struct Collision2D;
struct ComponentType;

/// Hooks a class overrides; computed at compile time when the component is added, so the
/// frame loop only visits components that do per-frame work.
enum HookBits : unsigned {
  kHookUpdate = 1u << 0,
  kHookFixedUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
};

/// Something attached to a GameObject. Hooks run on the main thread inside the engine's error
/// boundary: an exception stops that hook only, with an error line in the log.
/// Overrides of Update, FixedUpdate and LateUpdate must be public (the engine reads their
/// addresses to decide which components it calls every frame).
class Component : public Object {
 public:
  // Each frame's hook passes and the syncs walk components (a transform is one) by the thousand.
  ENGINE_SLAB_ALLOCATED
  ~Component() override = default;

  GameObject* gameObject() const { return owner; }
  /// The owning object's Transform (nullptr before the component is attached).
  Transform* transform() const { return ownerTransform; }
  /// Name of the owning object.
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  template <class T>
  T* GetComponent() const;

  /// Registered type of this component (set when it is added).
  const ComponentType* Type() const { return type; }
  /// Registered class name, e.g. "PlayerMovement".
  const std::string& TypeName() const;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  /// A solid contact began; the normal points from the other body into this one.
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnCollisionExit2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}

  /// Extra state for --dump-scene (label text, colours...); empty by default.
  virtual void DumpState(nlohmann::json& out) const;

  /// True for behaviours whose enabled flag is on, and for every plain component.
  bool IsEnabledFlag() const { return enabledFlag; }
  /// Enabled, and its object is active in the hierarchy.
  bool isActiveAndEnabled() const;
  /// True once Start has run; callbacks (contacts, pointer events, delayed calls) reach only
  /// started components.
  bool HasStarted() const { return started; }
  /// The per-frame hooks this class overrides (HookBits).
  unsigned HookMask() const { return hookMask; }
  /// Order of attachment across every object: later components of an object have higher values.
  uint64_t AttachOrder() const { return attachOrder; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class Behaviour;
  GameObject* owner = nullptr;
  // Kept beside the owner: per-frame code reaches its transform without reading the object.
  Transform* ownerTransform = nullptr;
  const ComponentType* type = nullptr;
  unsigned hookMask = 0;
  uint64_t attachOrder = 0;
  bool awoken = false;
  bool started = false;
  bool enableCalled = false;  // OnEnable ran and OnDisable has not
  bool enabledFlag = true;    // a Behaviour's enabled flag; never off for a plain component
};

class Routine;

/// A component with an enabled flag, delayed calls by name and pausing routines.
class Behaviour : public Component {
 public:
  bool enabled() const { return IsEnabledFlag(); }
  /// Enabling runs OnEnable (when the object is active), disabling runs OnDisable.
  void SetEnabled(bool value);

  /// Calls the registered method `method` of this class after `delay` seconds of game time.
  /// Dropped when this component is destroyed. Unknown names log an error.
  void Invoke(const std::string& method, float delay);
  /// Like Invoke, then again every `rate` seconds.
  void InvokeRepeating(const std::string& method, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(const std::string& method);
  bool IsInvoking(const std::string& method) const;

  /// Runs the routine at once up to its first pause; it goes on from the frame loop.
  /// Stops when this component is destroyed or its object is deactivated.
  /// Returns an id usable with StopCoroutine (0 when it finished synchronously).
  int StartCoroutine(Routine routine);
  void StopCoroutine(int id);
  void StopAllCoroutines();
};

}  // namespace engine
