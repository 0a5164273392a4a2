// Cost of the physics step: our layer (sync, step, write-back, dispatch) against raw Box2D on the
// same worlds, and our step with a steady stream of contact calls.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics.h"

namespace {

using engine::Vector2;

// Every step in this file, ours and raw, uses this length, so the 150 steps of one world cover 3
// simulated seconds.
constexpr float kDt = 0.02f;
// Worlds are rebuilt after this many steps, so the figures are not those of a world asleep.
constexpr int kStepsPerWorld = 150;

Vector2 Slot(int i, int count) {
  int columns = count < 100 ? 10 : 25;
  return {static_cast<float>(i % columns) * 0.8f - static_cast<float>(columns) * 0.4f,
          1.0f + static_cast<float>(i / columns) * 0.8f};
}

// The engine-side world: a ground and `count` dynamic boxes of mass 1.
struct OurWorld {
  explicit OurWorld(int count, float bounciness = 0) {
    engine::Log::SetStderr(false);
    core = std::make_unique<engine::Engine>();
    physics = std::make_unique<engine::PhysicsSystem>(*core);
    engine::GameObject* ground = engine::GameObject::Create("Ground");
    ground->AddComponent<engine::BoxCollider2D>()->SetSize({60, 1});
    // One material object serves all the boxes; the ground is given none.
    auto material = std::make_shared<engine::PhysicsMaterial2D>(engine::PhysicsMaterial2D{0.4f, bounciness});
    for (int i = 0; i < count; ++i) {
      engine::GameObject* box = engine::GameObject::Create("Box");
      box->transform()->SetPosition(Slot(i, count));
      box->AddComponent<engine::Rigidbody2D>();
      auto* c = box->AddComponent<engine::BoxCollider2D>();
      c->SetSize({0.5f, 0.5f});
      c->SetSharedMaterial(material);
    }
  }
  ~OurWorld() {
    // The physics system was built on the engine, so it goes first, while the engine still exists.
    physics.reset();
    core.reset();
  }
  std::unique_ptr<engine::Engine> core;
  std::unique_ptr<engine::PhysicsSystem> physics;
};

// The same world built on Box2D directly.
struct RawWorld {
  explicit RawWorld(int count) : world(b2Vec2(0, -9.81f)) {
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    b2PolygonShape groundShape;
    // SetAsBox takes half extents, so this is the 60 by 1 ground of OurWorld.
    groundShape.SetAsBox(30, 0.5f);
    ground->CreateFixture(&groundShape, 0);
    b2PolygonShape boxShape;
    boxShape.SetAsBox(0.25f, 0.25f);
    b2FixtureDef fixture;
    fixture.shape = &boxShape;
    fixture.density = 1;
    fixture.friction = 0.4f;
    for (int i = 0; i < count; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      Vector2 at = Slot(i, count);
      def.position.Set(at.x, at.y);
      // Box2D's own default is 0, so the damping has to be set here.
      def.angularDamping = 0.05f;
      b2Body* body = world.CreateBody(&def);
      body->CreateFixture(&fixture);
      b2MassData mass;
      body->GetMassData(&mass);
      // The fixture gave the box mass 1 * 0.5 * 0.5 = 0.25 and an inertia to match. Dividing by
      // that mass before it is overwritten gives the inertia of the same box at mass 1, about
      // 0.0417. This must follow CreateFixture, which recomputes the mass from the density.
      mass.I /= mass.mass;
      mass.mass = 1;
      body->SetMassData(&mass);
    }
  }
  b2World world;
};

// Counts the contact calls a body hears.
class ContactCounter : public engine::Behaviour {
 public:
  // Static, so the total covers all boxes and outlives each rebuilt world.
  static inline long calls = 0;
  void OnCollisionEnter2D(const engine::Collision2D&) override { ++calls; }
  void OnCollisionExit2D(const engine::Collision2D&) override { ++calls; }
};

void BM_OurStep(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<OurWorld> w;
  // Starting at the limit makes the first iteration build the world.
  int steps = kStepsPerWorld;
  for (auto _ : state) {
    if (steps == kStepsPerWorld) {
      state.PauseTiming();
      // Assignment alone would build the new world before destroying the old one, leaving two
      // engines alive at once.
      w.reset();
      w = std::make_unique<OurWorld>(count);
      steps = 0;
      state.ResumeTiming();
    }
    // Steps the physics system directly rather than through Engine::Frame, so no other part of a
    // frame is timed.
    w->physics->FixedStep(kDt);
    ++steps;
  }
}

void BM_RawStep(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<RawWorld> w;
  int steps = kStepsPerWorld;
  for (auto _ : state) {
    if (steps == kStepsPerWorld) {
      state.PauseTiming();
      // A b2World stands alone, so the old one needs no reset before its replacement is built.
      w = std::make_unique<RawWorld>(count);
      steps = 0;
      state.ResumeTiming();
    }
    w->world.Step(kDt, 8, 3);
    ++steps;
  }
}

// Both worlds stepped side by side, so the ratio compares the same moments of the same motion.
void BM_OursOverRaw(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<OurWorld> ours;
  std::unique_ptr<RawWorld> raw;
  double oursSeconds = 0, rawSeconds = 0;
  long stepped = 0;
  int steps = kStepsPerWorld;
  for (auto _ : state) {
    // Timing is not paused for this rebuild; the counters leave it out because they add up only
    // the clock readings around the two steps.
    if (steps == kStepsPerWorld) {
      ours.reset();
      ours = std::make_unique<OurWorld>(count);
      raw = std::make_unique<RawWorld>(count);
      steps = 0;
    }
    auto t0 = Clock::now();
    ours->physics->FixedStep(kDt);
    auto t1 = Clock::now();
    raw->world.Step(kDt, 8, 3);
    auto t2 = Clock::now();
    oursSeconds += std::chrono::duration<double>(t1 - t0).count();
    rawSeconds += std::chrono::duration<double>(t2 - t1).count();
    ++stepped;
    ++steps;
  }
  state.counters["ours_us"] = oursSeconds / static_cast<double>(stepped) * 1e6;
  state.counters["raw_us"] = rawSeconds / static_cast<double>(stepped) * 1e6;
  state.counters["ratio"] = rawSeconds > 0 ? oursSeconds / rawSeconds : 0;
}

void BM_OurStepWithContacts(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  std::unique_ptr<OurWorld> w;
  int steps = kStepsPerWorld;
  long stepped = 0;
  // The benchmark function can run several times in one process, and the static count would carry
  // over.
  ContactCounter::calls = 0;
  for (auto _ : state) {
    if (steps == kStepsPerWorld) {
      state.PauseTiming();
      w.reset();
      // Bouncy boxes keep beginning and ending contacts; each hears them.
      w = std::make_unique<OurWorld>(count, 0.9f);
      for (engine::GameObject* o : w->core->Objects()) o->AddComponent<ContactCounter>();
      steps = 0;
      state.ResumeTiming();
    }
    w->physics->FixedStep(kDt);
    ++steps;
    ++stepped;
  }
  state.counters["calls_per_step"] = static_cast<double>(ContactCounter::calls) / static_cast<double>(stepped);
}

// 50 boxes make 5 rows of 10, and 500 make 20 rows of 25.
BENCHMARK(BM_OurStep)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawStep)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursOverRaw)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OurStepWithContacts)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
