#pragma once
// Times one frame of the game beside one step of a raw Box2D twin of its world, iteration by
// iteration, and counts the heap allocations of the game's frames.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>

#include "engine/core/engine.h"
#include "tests/bench/allocation_counter.h"

namespace engine::bench {

struct FrameBesideStep {
  double oursUs = 0, rawUs = 0;
  long frames = 0, allocated = 0, quietFrames = 0;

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

  /// frame_us, raw_step_us, their ratio under `ratioName`, allocs_per_frame.
  void Report(benchmark::State& state, const char* ratioName) const {
    const double n = frames > 0 ? static_cast<double>(frames) : 1;
    state.counters["frame_us"] = oursUs / n;
    state.counters["raw_step_us"] = rawUs / n;
    state.counters[ratioName] = rawUs > 0 ? oursUs / rawUs : 0;
    state.counters["allocs_per_frame"] = static_cast<double>(allocated) / n;
  }
};

}  // namespace engine::bench
