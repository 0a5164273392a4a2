// One frame of a stage with every mechanism running and about 200 spawned copies rising, beside
// Box2D stepping a copy of its world (its kinematic bodies moving at the copies' speed), with the
// allocations each frame makes.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/mechanics/simple_mover.h"
#include "tests/bench/allocation_counter.h"
#include "tests/bench/headless_game.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 0.02f;
constexpr int kCopies = 200;
constexpr float kCopySpeed = 1;

void Place(engine::Engine& core, const char* name, engine::Vector3 offset, int frames) {
  engine::GameObject* player = engine::GameObject::FindWithTag("Player");
  player->transform()->SetPosition(engine::GameObject::Find(name)->transform()->position() + offset);
  for (int i = 0; i < frames; ++i) core.Frame(kDt);
}

void BM_MechanismsFrame(benchmark::State& state) {
  engine::bench::HeadlessGame game(std::string(TRAPSTAGE_BENCH_ASSETS));
  if (!game.core->LoadSceneNow("MechanismsBench")) {
    state.SkipWithError("MechanismsBench does not load");
    return;
  }
  game.core->Frame(kDt);
  // Set the one-shot mechanisms going: the arm swings for good, the balls fly, the obstacle falls.
  Place(*game.core, "Arm", {2, -1.5f, 0}, 2);
  Place(*game.core, "Launcher", {0, -0.5f, 0}, 2);
  Place(*game.core, "Crusher", {0, -3, 0}, 2);
  Place(*game.core, "Sign", {0, 0, 0}, 2);
  engine::GameObject::FindWithTag("Player")->transform()->SetPosition({-6, -2.55f, 0});
  engine::bench::SpawnRisingCopies(kCopies, 20, 50, kCopySpeed);
  for (int i = 0; i < 100; ++i) game.core->Frame(kDt);

  engine::bench::BodyPlan plan = engine::bench::BodyPlan::Of(*game.core);
  b2World world(b2Vec2(0, -9.81f));
  plan.CreateRising(world, kCopySpeed);

  double ours = 0, raw = 0;
  long frames = 0, allocated = 0, quietFrames = 0;
  std::vector<long> perFrame;
  for (auto _ : state) {
    long before = static_cast<long>(engine::bench::AllocationCount());
    auto t0 = Clock::now();
    game.core->Frame(kDt);
    auto t1 = Clock::now();
    long made = static_cast<long>(engine::bench::AllocationCount()) - before;
    world.Step(kDt, 8, 3);
    auto t2 = Clock::now();
    allocated += made;
    quietFrames += made == 0;
    ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
    raw += std::chrono::duration<double, std::micro>(t2 - t1).count();
    ++frames;
  }
  long alive = 0;
  for (engine::GameObject* o : game.core->Objects()) alive += o->GetComponent<game::SimpleMover>() != nullptr;
  state.counters["frame_us"] = ours / static_cast<double>(frames);
  state.counters["raw_step_us"] = raw / static_cast<double>(frames);
  state.counters["ratio"] = raw > 0 ? ours / raw : 0;
  state.counters["allocs_per_frame"] = static_cast<double>(allocated) / static_cast<double>(frames);
  state.counters["frames_without_allocs"] = static_cast<double>(quietFrames) / static_cast<double>(frames);
  state.counters["moving_copies"] = static_cast<double>(alive);
  state.counters["bodies"] = static_cast<double>(world.GetBodyCount());
}
BENCHMARK(BM_MechanismsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
