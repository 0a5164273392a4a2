#pragma once
// Registry of component classes: their names, factories, designer-set fields and named methods.
// Scene files, delayed calls by name and lookups by class name all go through it.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"

namespace engine {

/// A field's value as a scene file sets it, decoded once and set on each component built from it.
class PreparedField {
 public:
  virtual ~PreparedField() = default;
  virtual void SetOn(Component& c, LoadContext& ctx) const = 0;
};

/// One designer-set field: how to decode it from a scene file and write it for a dump.
struct FieldInfo {
  std::string name;
  /// Throws SceneError (through ctx) or FieldError for a bad value. A value that refers to
  /// objects keeps its JSON (which must outlive what is returned) and is read at each build,
  /// against the objects of that build.
  std::function<std::unique_ptr<const PreparedField>(const nlohmann::json&, LoadContext&)> prepare;
  std::function<nlohmann::json(const Component&)> write;
};

/// A decoded value fresh for each component: what it owns is copied, never shared between loads, so
/// play that changes one (a material's friction) leaves the next load as the file has it.
template <class M>
M FreshCopy(const M& v) {
  return v;
}
template <class M>
std::shared_ptr<M> FreshCopy(const std::shared_ptr<M>& v) {
  if constexpr (std::is_const_v<M>)
    return v;  // immutable (a sprite's image): sharing is safe
  else
    return v ? std::make_shared<M>(FreshCopy(*v)) : nullptr;
}
template <class M>
std::vector<M> FreshCopy(const std::vector<M>& v) {
  std::vector<M> out;
  out.reserve(v.size());
  for (const M& e : v) out.push_back(FreshCopy(e));
  return out;
}

/// The value of member `member` of class T, decoded once.
template <class T, class M>
class DecodedField final : public PreparedField {
 public:
  DecodedField(M T::*m, M v) : member(m), value(std::move(v)) {}
  void SetOn(Component& c, LoadContext&) const override { static_cast<T&>(c).*member = FreshCopy(value); }

 private:
  M T::*member;
  M value;
};

/// A value with references to objects, read from its JSON at each build.
template <class T, class M>
class FieldReadEachBuild final : public PreparedField {
 public:
  FieldReadEachBuild(M T::*m, const nlohmann::json& j) : member(m), json(&j) {}
  void SetOn(Component& c, LoadContext& ctx) const override { FieldCodec<M>::Read(*json, static_cast<T&>(c).*member, ctx); }

 private:
  M T::*member;
  const nlohmann::json* json;
};

struct ComponentType {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  // empty for classes that need arguments
  std::vector<FieldInfo> fields;
  std::map<std::string, std::function<void(Component&)>, std::less<>> methods;
  unsigned hookMask = 0;
  bool behaviour = false;  // has an enabled flag

  const FieldInfo* FindField(std::string_view fieldName) const;
};

/// Collects the description of class T; handed to T::Describe.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : type(t) {}
  /// A designer-set field stored in `member`.
  template <class M>
  TypeBuilder& Field(std::string name, M T::*member) {
    type.fields.push_back(FieldInfo{
        name,
        [member](const nlohmann::json& j, LoadContext& ctx) -> std::unique_ptr<const PreparedField> {
          M value{};
          bool alone = ctx.DecodesAlone([&] { FieldCodec<M>::Read(j, value, ctx); });
          if constexpr (std::is_copy_assignable_v<M>)
            if (alone) return std::make_unique<DecodedField<T, M>>(member, std::move(value));
          return std::make_unique<FieldReadEachBuild<T, M>>(member, j);
        },
        [member](const Component& c) { return FieldCodec<M>::Write(static_cast<const T&>(c).*member); }});
    return *this;
  }
  /// A method that Invoke and InvokeRepeating can call by name.
  TypeBuilder& Method(std::string name, void (T::*method)()) {
    type.methods[std::move(name)] = [method](Component& c) { (static_cast<T&>(c).*method)(); };
    return *this;
  }

 private:
  ComponentType& type;
};

template <class T>
concept Describable = requires(TypeBuilder<T>& b) { T::Describe(b); };

template <class T>
constexpr unsigned HookMaskOf() {
  unsigned m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), decltype(&Component::Update)>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), decltype(&Component::FixedUpdate)>) m |= kHookFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), decltype(&Component::LateUpdate)>) m |= kHookLateUpdate;
  return m;
}

std::string DemangledName(const std::type_info& info);

/// Process-wide registry. Registration happens at start-up (main thread) before any scene loads.
class ComponentRegistry {
 public:
  /// Registers T under `name` (its fields and methods from T::Describe when it has one).
  template <class T>
  static ComponentType& Register(std::string name) {
    ComponentType& t = Slot(typeid(T));
    t.name = std::move(name);
    t.cppType = typeid(T);
    t.hookMask = HookMaskOf<T>();
    t.behaviour = std::is_base_of_v<Behaviour, T>;
    if constexpr (std::is_default_constructible_v<T>) t.create = [] { return std::make_unique<T>(); };
    t.fields.clear();
    t.methods.clear();
    if constexpr (Describable<T>) {
      TypeBuilder<T> builder(t);
      T::Describe(builder);
    }
    Index(t);
    return t;
  }

  /// The type of T: registered, or described on the fly with its C++ name.
  template <class T>
  static const ComponentType& TypeOf() {
    static const ComponentType* cached = nullptr;
    if (cached) return *cached;
    ComponentType& t = Slot(typeid(T));
    if (t.name.empty()) {
      t.name = DemangledName(typeid(T));
      t.cppType = typeid(T);
      t.hookMask = HookMaskOf<T>();
      t.behaviour = std::is_base_of_v<Behaviour, T>;
    }
    cached = &t;
    return t;
  }

  /// nullptr when no class of that name is registered.
  static const ComponentType* Find(std::string_view name);
  static std::vector<const ComponentType*> All();

 private:
  static ComponentType& Slot(std::type_index ti);
  static void Index(ComponentType& t);
};

}  // namespace engine
