// One frame of a stage with every mechanism running and about 200 spawned copies rising, beside
// Box2D stepping a copy of its world (its kinematic bodies moving at the copies' speed), with the
// allocations each frame makes.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/mechanics/simple_mover.h"
#include "tests/bench/frame_beside_step.h"
#include "tests/bench/headless_game.h"

namespace {

constexpr float kDt = 0.02f;
constexpr int kCopies = 200;
constexpr float kCopySpeed = 1;

// Puts the player at an offset from the named object and then runs frames, so the engine sees the
// player there before the next call moves it on. Both lookups are dereferenced directly, so the
// loaded scene must hold an object tagged Player and one called `name`.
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

  engine::bench::FrameBesideStep timing;
  for (auto _ : state) timing.Run(*game.core, world, kDt);
  long alive = 0;
  for (engine::GameObject* o : game.core->Objects()) alive += o->GetComponent<game::SimpleMover>() != nullptr;
  timing.Report(state, "ratio");
  state.counters["frames_without_allocs"] =
      static_cast<double>(timing.quietFrames) / static_cast<double>(std::max(timing.frames, 1L));
  state.counters["moving_copies"] = static_cast<double>(alive);
  state.counters["bodies"] = static_cast<double>(world.GetBodyCount());
}
BENCHMARK(BM_MechanismsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
