#pragma once
// The engine's records of pending delayed calls and running routines; private to engine/core.

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/routine.h"

namespace engine {

struct Engine::Invocation {
  Behaviour* owner;
  std::shared_ptr<Lifetime> life;
  std::string method;
  double due;
  float rate;  // < 0: once
  bool cancelled = false;
};

struct Engine::RunningRoutine {
  int id;
  Behaviour* owner;
  std::shared_ptr<Lifetime> life;
  Routine::Handle top;
  std::unique_ptr<RoutineWait> wait = std::make_unique<RoutineWait>();
  bool stopped = false;
  bool running = false;
  ~RunningRoutine() {
    if (top) top.destroy();
  }
};

}  // namespace engine
