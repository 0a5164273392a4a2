// Cost of the game's most frequent work on the shipped stages, each beside what the libraries
// underneath need for the same thing: a stage reload (a death) beside parsing its file with
// nlohmann-json and creating its bodies with Box2D, and one frame of a stage beside a raw Box2D
// step of a copy of its world, with the allocations a frame makes.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/systems.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/persistent_store.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/platform/player_prefs.h"
#include "game/register_components.h"
#include "tests/bench/frame_beside_step.h"
#include "tests/bench/headless_game.h"

namespace {

namespace fs = std::filesystem;
using engine::bench::BodyPlan;
using engine::bench::HeadlessGame;
using Clock = std::chrono::steady_clock;

constexpr float kDt = 0.02f;
constexpr int kReloadsPerStage = 20;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

/// The stage scenes shipped in the built-in assets, whatever their number, in name order.
std::vector<std::string> StageNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(fs::path(TRAPSTAGE_ASSETS_DIR) / "scenes")) {
    std::string stem = entry.path().stem().string();
    if (entry.path().extension() == ".json" && stem.rfind("Stage", 0) == 0) names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const fs::path& path) {
  std::stringstream s;
  s << std::ifstream(path).rdbuf();
  return s.str();
}

// Every stage reloaded kReloadsPerStage times (after one warm-up load), each load timed with its
// first frame; beside it, per stage, a parse of the same file and Box2D building the same bodies.
void BM_StageReload(benchmark::State& state) {
  std::vector<std::string> stages = StageNames();
  if (stages.empty()) {
    state.SkipWithError("no Stage*.json in the assets");
    return;
  }
  HeadlessGame game;
  std::vector<double> reloads, parses, creates, perStage;
  for (auto _ : state) {
    reloads.clear();
    parses.clear();
    creates.clear();
    perStage.clear();
    for (const std::string& stage : stages) {
      game.Reload(stage);
      std::vector<double> mine;
      for (int i = 0; i < kReloadsPerStage; ++i) {
        auto t0 = Clock::now();
        game.Reload(stage);
        mine.push_back(Millis(Clock::now() - t0));
      }
      reloads.insert(reloads.end(), mine.begin(), mine.end());
      perStage.push_back(Median(mine));

      std::string text = ReadFile(fs::path(TRAPSTAGE_ASSETS_DIR) / "scenes" / (stage + ".json"));
      auto t0 = Clock::now();
      benchmark::DoNotOptimize(nlohmann::json::parse(text));
      parses.push_back(Millis(Clock::now() - t0));

      BodyPlan plan = BodyPlan::Of(*game.core);
      auto t1 = Clock::now();
      {
        b2World world(b2Vec2(0, -9.81f));
        plan.Create(world);
        world.Step(kDt, 8, 3);
      }
      creates.push_back(Millis(Clock::now() - t1));
    }
  }
  state.counters["stages"] = static_cast<double>(stages.size());
  state.counters["reload_median_ms"] = Median(reloads);
  state.counters["reload_slowest_ms"] = *std::max_element(perStage.begin(), perStage.end());
  state.counters["reload_worst_single_ms"] = *std::max_element(reloads.begin(), reloads.end());
  state.counters["json_parse_median_ms"] = Median(parses);
  state.counters["box2d_create_median_ms"] = Median(creates);
}
BENCHMARK(BM_StageReload)->Unit(benchmark::kMillisecond)->Iterations(1);

/// Colliders in play in the loaded scene: what a physics step and its dispatch have to handle.
int CollidersInPlay(const engine::Engine& core) {
  int count = 0;
  for (engine::GameObject* o : core.Objects())
    if (o->activeInHierarchy())
      for (auto* c : o->GetComponents<engine::Collider2D>()) count += c->enabled();
  return count;
}

/// The raw Box2D copies a frame is timed beside. In `moving` each kinematic body is given, before
/// its step, the velocity its game body showed over the frame just run, so a spinning saw spins
/// in both worlds; `still` keeps the kinematic bodies where they were copied, as a reference.
class RawCopies {
 public:
  explicit RawCopies(const engine::Engine& core) {
    BodyPlan plan = BodyPlan::Of(core);
    twins = plan.Create(moving);
    plan.Create(still);
    Rebind(core);
  }

  /// Finds the game's kinematic bodies again (after the same stage was loaded anew).
  void Rebind(const engine::Engine& core) {
    BodyPlan plan = BodyPlan::Of(core);
    kinematic.clear();
    for (size_t i = 0; i < plan.shapes.size() && i < twins.size(); ++i)
      if (plan.shapes[i].type == b2_kinematicBody && plan.shapes[i].rigidbody)
        kinematic.push_back({plan.shapes[i].rigidbody, twins[i], Pose(*plan.shapes[i].rigidbody)});
  }

  /// Gives every dynamic body of both copies velocity `v` (the player's, while it walks).
  void SetDynamicVelocity(engine::Vector2 v) {
    for (b2World* w : {&moving, &still})
      for (b2Body* b = w->GetBodyList(); b; b = b->GetNext())
        if (b->GetType() == b2_dynamicBody) b->SetLinearVelocity({v.x, v.y});
  }

  /// Before `moving` steps: its kinematic bodies take up the game's motion; `still` steps (timed).
  void BeforeStep(float dt) {
    for (Kinematic& k : kinematic) {
      Pose now = Pose(*k.ours);
      float turn = std::remainder(now.angle - k.last.angle, 2 * b2_pi);
      k.twin->SetLinearVelocity({(now.x - k.last.x) / dt, (now.y - k.last.y) / dt});
      k.twin->SetAngularVelocity(turn / dt);
      k.last = now;
    }
    const auto t0 = Clock::now();
    still.Step(dt, 8, 3);
    stillUs += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    ++stillSteps;
  }

  /// The still copy's step, and the frame against it, beside the timing's own counters.
  void Report(benchmark::State& state, const engine::bench::FrameBesideStep& timing) const {
    const double n = stillSteps > 0 ? static_cast<double>(stillSteps) : 1;
    state.counters["still_copy_step_us"] = stillUs / n;
    state.counters["frame_over_still_copy"] = stillUs > 0 ? timing.oursUs / stillUs : 0;
  }

  b2World moving{b2Vec2(0, -9.81f)};
  b2World still{b2Vec2(0, -9.81f)};

 private:
  struct Pose {
    explicit Pose(const engine::Rigidbody2D& rb) {
      engine::Vector2 p = rb.position();
      engine::Vector3 right = rb.transform()->rotation() * engine::Vector3::right();
      x = p.x;
      y = p.y;
      angle = std::atan2(right.y, right.x);
    }
    float x, y, angle;
  };
  struct Kinematic {
    const engine::Rigidbody2D* ours;
    b2Body* twin;
    Pose last;
  };
  std::vector<b2Body*> twins;  // of `moving`, in the plan's order
  std::vector<Kinematic> kinematic;
  double stillUs = 0;
  long stillSteps = 0;
};

// One frame of a stage in steady state (nobody walking, nothing reloading), beside Box2D stepping
// a copy of its world; the allocations of the timed frames are counted.
void FrameBesideRawStep(benchmark::State& state, HeadlessGame& game, const std::string& stage) {
  game.Reload(stage);
  for (int i = 0; i < 50; ++i) game.core->Frame(kDt);  // settled: routines waiting, bodies resting
  RawCopies copies(*game.core);

  engine::bench::FrameBesideStep timing;
  for (auto _ : state) timing.Run(*game.core, copies.moving, kDt, [&] { copies.BeforeStep(kDt); });
  state.SetLabel(stage);
  state.counters["colliders"] = CollidersInPlay(*game.core);
  timing.Report(state, "frame_over_raw");
  copies.Report(state, timing);
}

void BM_StageFrame(benchmark::State& state) {
  std::vector<std::string> stages = StageNames();
  if (stages.empty()) {
    state.SkipWithError("no Stage*.json in the assets");
    return;
  }
  HeadlessGame game;
  FrameBesideRawStep(state, game, stages[std::min(static_cast<size_t>(state.range(0)), stages.size() - 1)]);
}
BENCHMARK(BM_StageFrame)->Arg(0)->Arg(36)->Arg(72)->Unit(benchmark::kMicrosecond);

// The same for the busiest stage: the one with the most colliders in play once it has settled.
void BM_BusiestStageFrame(benchmark::State& state) {
  std::vector<std::string> stages = StageNames();
  if (stages.empty()) {
    state.SkipWithError("no Stage*.json in the assets");
    return;
  }
  HeadlessGame game;
  std::string busiest;
  int most = -1;
  for (const std::string& stage : stages) {
    game.Reload(stage);
    for (int i = 0; i < 50; ++i) game.core->Frame(kDt);
    if (int n = CollidersInPlay(*game.core); n > most) {
      most = n;
      busiest = stage;
    }
  }
  FrameBesideRawStep(state, game, busiest);
}
BENCHMARK(BM_BusiestStageFrame)->Unit(benchmark::kMicrosecond);

// One frame of Stage64 idle (0) or with Right held (1), beside raw Box2D copies of its world
// whose dynamic bodies are given the player's velocity before each step. With Right held the
// stage is loaded again (untimed) every 100 frames, before the player reaches a trap or the end.
void BM_Stage64Frame(benchmark::State& state) {
  const bool walking = state.range(0) == 1;
  HeadlessGame game;
  auto settle = [&] {
    game.Reload("Stage64");
    for (int i = 0; i < 50; ++i) game.core->Frame(kDt);
    if (walking) engine::InputSystem::Current()->PressKey(engine::KeyCode::Right);
  };
  settle();
  RawCopies copies(*game.core);

  engine::bench::FrameBesideStep timing;
  auto beforeStep = [&] {
    if (walking) {
      engine::GameObject* player = engine::GameObject::FindWithTag("Player");
      auto* rb = player ? player->GetComponent<engine::Rigidbody2D>() : nullptr;
      copies.SetDynamicVelocity(rb ? rb->velocity() : engine::Vector2{});
    }
    copies.BeforeStep(kDt);
  };
  for (auto _ : state) {
    if (walking && timing.frames > 0 && timing.frames % 100 == 0) {
      state.PauseTiming();
      engine::InputSystem::Current()->ReleaseKey(engine::KeyCode::Right);
      settle();
      copies.Rebind(*game.core);
      state.ResumeTiming();
    }
    timing.Run(*game.core, copies.moving, kDt, beforeStep);
  }
  state.SetLabel(walking ? "Stage64, Right held" : "Stage64, idle");
  timing.Report(state, "frame_over_raw");
  copies.Report(state, timing);
}
BENCHMARK(BM_Stage64Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
