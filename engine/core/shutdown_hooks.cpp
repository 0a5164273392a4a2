/*
 * Holds named stop functions in a mutex-guarded registry and runs them through RunGuarded, in name
 * order. OutlivedByThreads forces the dispatcher and settings statics into being before its owner.
 */
#include "engine/core/shutdown_hooks.h"

#include <map>
#include <mutex>

#include "engine/core/error_boundary.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/settings.h"

namespace engine {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::function<void()>> hooks;
};

Registry& Hooks() {
  static Registry registry;
  return registry;
}

}  // namespace

void ShutdownHooks::Add(std::string name, std::function<void()> stop) {
  Registry& r = Hooks();
  std::lock_guard lock(r.mutex);
  r.hooks[std::move(name)] = std::move(stop);
}

void ShutdownHooks::RunAll() {
  std::map<std::string, std::function<void()>> hooks;
  {
    Registry& r = Hooks();
    std::lock_guard lock(r.mutex);
    // Hooks run from a copy with the lock released, so one may call Add without deadlocking.
    hooks = r.hooks;
  }
  for (auto& [name, stop] : hooks) RunGuarded(nullptr, name, stop);
}

OutlivedByThreads::OutlivedByThreads() {
  MainThreadDispatcher::Instance();
  Settings::Current();
}

}  // namespace engine
