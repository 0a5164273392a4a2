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

/// One designer-set field: how to read it from a scene file and write it for a dump.
struct FieldInfo {
  std::string name;
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> read;
  std::function<nlohmann::json(const Component&)> write;
};

struct ComponentType {
  std::string name;
  std::type_index cppType = typeid(void);
  std::function<std::unique_ptr<Component>()> create;  // empty for classes that need arguments
  std::vector<FieldInfo> fields;
  std::map<std::string, std::function<void(Component&)>, std::less<>> methods;
  unsigned hookMask = 0;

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
        [member, name](Component& c, const nlohmann::json& j, LoadContext& ctx) {
          FieldCodec<M>::Read(j, static_cast<T&>(c).*member, ctx);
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
