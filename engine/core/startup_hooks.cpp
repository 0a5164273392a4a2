/*
 * Keeps named functions in one static map and runs each through RunGuarded.
 */
#include "engine/core/startup_hooks.h"

#include <map>

#include "engine/core/error_boundary.h"

namespace engine {

namespace {
// Built on first use, so registration works even during static initialization of other files.
std::map<std::string, std::function<void()>>& Hooks() {
  static std::map<std::string, std::function<void()>> hooks;
  return hooks;
}
}  // namespace

void StartupHooks::Add(std::string name, std::function<void()> hook) { Hooks()[std::move(name)] = std::move(hook); }

void StartupHooks::RunAll() {
  for (auto& [name, hook] : Hooks()) RunGuarded(nullptr, name, hook);
}

void StartupHooks::Clear() { Hooks().clear(); }

}  // namespace engine
