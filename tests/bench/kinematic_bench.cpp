// Cost of moving kinematic bodies: N copies of the rising obstacle on Stage1, each carried up by
// its mover every frame, beside raw Box2D moving the same shapes by velocity. The ratio must not
// grow with N.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <string>

#include "engine/core/engine.h"
#include "tests/bench/frame_beside_step.h"
#include "tests/bench/headless_game.h"

namespace {

constexpr float kDt = 0.02f;
constexpr float kCopySpeed = 1;

void BM_RisingCopies(benchmark::State& state) {
  const int copies = static_cast<int>(state.range(0));
  engine::bench::HeadlessGame game;
  game.Reload("Stage1");
  engine::bench::SpawnRisingCopies(copies, 50, 100, kCopySpeed);
  for (int i = 0; i < 20; ++i) game.core->Frame(kDt);

  engine::bench::BodyPlan plan = engine::bench::BodyPlan::Of(*game.core);
  b2World world(b2Vec2(0, -9.81f));
  plan.CreateRising(world, kCopySpeed);

  engine::bench::FrameBesideStep timing;
  for (auto _ : state) timing.Run(*game.core, world, kDt);
  timing.Report(state, "ratio");
}
BENCHMARK(BM_RisingCopies)->Arg(50)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
