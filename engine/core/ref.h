#pragma once
// Weak handles to engine objects. A Ref reads as empty once its target is destroyed,
// which is what "missing" means throughout the game: unset, or belonging to a destroyed object.

#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace engine {

/// Thrown when an empty Ref is dereferenced. The engine's error boundary logs it and
/// stops only the callback that hit it.
class MissingReference : public std::runtime_error {
 public:
  explicit MissingReference(const std::string& what) : std::runtime_error(what) {}
};

/// Shared liveness flag of one engine object; outlives the object while Refs hold it.
struct Lifetime {
  bool alive = true;
};

/// Base of everything a Ref can point at: game objects and components.
class Object {
 public:
  Object() : lifetime(std::make_shared<Lifetime>()) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { lifetime->alive = false; }

  const std::shared_ptr<Lifetime>& GetLifetime() const { return lifetime; }
  /// True until the engine destroys the object (at the end of the frame of a Destroy).
  bool IsAlive() const { return lifetime->alive; }

 protected:
  /// Marks the object dead for every Ref before its memory goes.
  void Kill() { lifetime->alive = false; }

 private:
  std::shared_ptr<Lifetime> lifetime;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr(target), life(target ? target->GetLifetime() : nullptr) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& other) : ptr(other.Get()), life(ptr ? other.GetLifetimeHandle() : nullptr) {}

  /// The target, or nullptr when unset or destroyed.
  T* Get() const { return ptr && life && life->alive ? ptr : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  /// Throws MissingReference when empty.
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  void Reset() {
    ptr = nullptr;
    life.reset();
  }
  /// Same target (two empty Refs are equal).
  template <class U>
  bool operator==(const Ref<U>& o) const { return static_cast<const void*>(Get()) == static_cast<const void*>(o.Get()); }
  bool operator==(const T* o) const { return Get() == o; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  const std::shared_ptr<Lifetime>& GetLifetimeHandle() const { return life; }

 private:
  T* Checked() const {
    T* p = Get();
    if (!p) throw MissingReference(ptr ? "The object has been destroyed but is still being accessed"
                                       : "A reference is not set to an object");
    return p;
  }
  T* ptr = nullptr;
  std::shared_ptr<Lifetime> life;
};

/// Ref of a derived type when the target is one, else empty.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.Get()));
}

}  // namespace engine
