#pragma once
// The boundary around every hook, listener, routine step and delayed call: an exception is
// logged at error level with where it happened, and the game goes on.

#include <exception>
#include <string>
#include <string_view>

#include "engine/core/log.h"

namespace engine {

class Component;

/// "TypeName.hook on 'object'" for the error line.
std::string DescribeCallSite(const Component* component, std::string_view hook);

/// Runs f; an escaping exception becomes one error line naming the call site.
template <class F>
bool RunGuarded(const Component* component, std::string_view hook, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    Log::Error(DescribeCallSite(component, hook) + ": " + e.what());
  } catch (...) {
    Log::Error(DescribeCallSite(component, hook) + ": unknown exception");
  }
  return false;
}

}  // namespace engine
