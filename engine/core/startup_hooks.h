#pragma once
// Functions that run once before the first scene loads, registered by the components that need
// them. No fixed order among them.

#include <functional>
#include <string>

namespace engine {

struct StartupHooks {
  /// Registers `hook` under a name used in error lines. Registering the same name again
  /// replaces the earlier hook.
  static void Add(std::string name, std::function<void()> hook);
  /// Runs every hook, each inside the error boundary. Called by Engine::Boot.
  static void RunAll();
  static void Clear();
};

}  // namespace engine
