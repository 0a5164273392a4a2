#pragma once
// Times one frame of the game beside one step of a raw Box2D twin of its world, iteration by
// iteration, and counts the heap allocations of the game's frames.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "engine/core/engine.h"
#include "tests/bench/allocation_counter.h"

namespace engine::bench {

/// Creation index of the newest live object (untimed: it lists the objects).
inline uint64_t NewestObject(const engine::Engine& core) {
  uint64_t newest = 0;
  for (const engine::GameObject* o : core.Objects()) newest = std::max(newest, o->CreationIndex());
  return newest;
}

struct FrameBesideStep {
  double oursUs = 0, rawUs = 0;
  long frames = 0, allocated = 0, quietFrames = 0;
  // Frames that made no object, and what they allocated: the steady cost, spawns aside.
  long framesWithoutCopy = 0, allocatedWithoutCopy = 0;
  uint64_t newestObject = 0;

  /// One timed frame of `core`, then `beforeStep` (untimed, e.g. to hand the twin the player's
  /// velocity), then one timed step of `world`.
  template <typename BeforeStep>
  void Run(engine::Engine& core, b2World& world, float dt, BeforeStep&& beforeStep) {
    using Clock = std::chrono::steady_clock;
    const long before = static_cast<long>(AllocationCount());
    const auto t0 = Clock::now();
    core.Frame(dt);
    const auto t1 = Clock::now();
    const long made = static_cast<long>(AllocationCount()) - before;
    const uint64_t newest = NewestObject(core);
    if (newest <= newestObject) {
      ++framesWithoutCopy;
      allocatedWithoutCopy += made;
    }
    newestObject = std::max(newestObject, newest);
    beforeStep();
    const auto t2 = Clock::now();
    world.Step(dt, 8, 3);
    const auto t3 = Clock::now();
    allocated += made;
    quietFrames += made == 0;
    oursUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    rawUs += std::chrono::duration<double, std::micro>(t3 - t2).count();
    ++frames;
  }
  void Run(engine::Engine& core, b2World& world, float dt) {
    Run(core, world, dt, [] {});
  }

  /// frame_us, raw_step_us, their ratio under `ratioName`, allocs_per_frame, and
  /// allocs_per_frame_without_copy over the frames that made no object.
  void Report(benchmark::State& state, const char* ratioName) const {
    const double n = frames > 0 ? static_cast<double>(frames) : 1;
    state.counters["frame_us"] = oursUs / n;
    state.counters["raw_step_us"] = rawUs / n;
    state.counters[ratioName] = rawUs > 0 ? oursUs / rawUs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / n;
    state.counters["allocs_per_frame_without_copy"] =
        static_cast<double>(allocatedWithoutCopy) / static_cast<double>(std::max(framesWithoutCopy, 1L));
  }
};

}  // namespace engine::bench
