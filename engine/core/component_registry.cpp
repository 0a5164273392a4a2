/*
 * Keeps one process-wide table of component descriptions keyed by C++ type, and a name index that
 * points into it. Registering fills the type's entry and then indexes it, which makes it visible
 * to lookups by name; a type only described on the fly has an entry but stays out of the index.
 */
#include "engine/core/component_registry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <mutex>

namespace engine {

namespace {
struct RegistryState {
  std::mutex mutex;
  std::map<std::type_index, std::unique_ptr<ComponentType>> byType;
  // Borrowed pointers: entries of byType are never erased, so they stay valid. std::less<> lets
  // Find search by string_view without building a string.
  std::map<std::string, ComponentType*, std::less<>> byName;
};
RegistryState& State() {
  static RegistryState s;
  return s;
}
}  // namespace

const FieldInfo* ComponentType::FindField(std::string_view fieldName) const {
  for (auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

std::string DemangledName(const std::type_info& info) {
  int status = 0;
  char* raw = abi::__cxa_demangle(info.name(), nullptr, nullptr, &status);
  std::string name = status == 0 && raw ? raw : info.name();
  std::free(raw);
  // Registered names carry no namespace; match that for unregistered classes.
  size_t colon = name.rfind("::");
  // Cuts after the last "::", so "engine::Behaviour" becomes "Behaviour".
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

ComponentType& ComponentRegistry::Slot(std::type_index ti) {
  RegistryState& s = State();
  std::lock_guard lock(s.mutex);
  auto& slot = s.byType[ti];
  if (!slot) slot = std::make_unique<ComponentType>();
  return *slot;
}

void ComponentRegistry::Index(ComponentType& t) {
  RegistryState& s = State();
  std::lock_guard lock(s.mutex);
  // A second type under the same name takes over the entry.
  s.byName[t.name] = &t;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  RegistryState& s = State();
  std::lock_guard lock(s.mutex);
  auto it = s.byName.find(name);
  return it == s.byName.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
  RegistryState& s = State();
  std::lock_guard lock(s.mutex);
  std::vector<const ComponentType*> out;
  for (auto& [name, t] : s.byName) out.push_back(t);
  return out;
}

}  // namespace engine
