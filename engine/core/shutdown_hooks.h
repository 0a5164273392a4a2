#pragma once
// Stops of the background threads that SDK stand-ins and services start. Engine::Shutdown runs
// them once every object is gone, so no thread outlives what it posts to (the main-thread
// dispatcher, the log, the settings), which static destructors would tear down under it.

#include <functional>
#include <string>

namespace engine {

struct ShutdownHooks {
  /// Registers `stop`, which stops and joins its owner's threads and drops their queued work,
  /// under `name`; the same name again replaces the earlier one. Callable from any thread.
  static void Add(std::string name, std::function<void()> stop);
  /// Runs every hook, each inside the error boundary (Engine::Shutdown). They stay registered:
  /// an owner that starts its threads again is stopped again by the next Shutdown.
  static void RunAll();
};

/// The first member of a static that owns threads. It makes what those threads post to and read
/// (the main-thread dispatcher, the settings) before its owner; statics go in the reverse order of
/// their making, so these outlive the owner's destructor and the join it does, whichever thread
/// happened to touch them first.
struct OutlivedByThreads {
  OutlivedByThreads();
};

}  // namespace engine
