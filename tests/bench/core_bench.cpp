// Cost of the engine core: building a 300-object scene or template, and one frame of 300
// updating components.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine::bench {
namespace {

// Also the item count per iteration in every benchmark here, so the reported rates are per object.
constexpr int kObjects = 300;

/// Turns and drifts a little every frame, like the game's movers.
class Spinner : public Behaviour {
 public:
  static void Describe(TypeBuilder<Spinner>& b) { b.Field("speed", &Spinner::speed).Field("pivot", &Spinner::pivot); }
  void Update() override {
    transform()->Rotate(0, 0, speed * Time::deltaTime());
    transform()->Translate(speed * 0.001f, 0, 0);
  }
  float speed = 90;
  Ref<Transform> pivot;
};

// The speed runs from 30 to 89 and repeats every 60 objects. The pivot is stored as a path, so
// building the object includes looking up its reference.
nlohmann::json SpinnerObject(const std::string& name, int i, const std::string& pivotPath) {
  return {{"name", name},
          {"position", {i * 0.5f, (i % 7) * 0.25f, 0}},
          {"components", {{{"type", "Spinner"}, {"speed", 30 + i % 60}, {"pivot", pivotPath}}}}};
}

/// A temporary asset root with "bench" (300 root objects) and the template "bench_group" (one
/// root with 299 children); removed at exit.
class BenchAssets {
 public:
  // The process id in the name keeps benchmarks running at the same time out of each other's
  // folders.
  BenchAssets() : root(std::filesystem::temp_directory_path() / ("trapstage_core_bench_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    nlohmann::json objects = nlohmann::json::array();
    for (int i = 0; i < kObjects; ++i) objects.push_back(SpinnerObject("Spinner" + std::to_string(i), i, "Spinner0"));
    std::ofstream(root / "scenes" / "bench.json") << nlohmann::json{{"objects", objects}}.dump();

    nlohmann::json group = SpinnerObject("Group", 0, "Group");
    // Counting from 1 leaves room for the group itself: 299 children and the root make 300
    // objects.
    for (int i = 1; i < kObjects; ++i)
      group["children"].push_back(SpinnerObject("Part" + std::to_string(i), i, "Group/Part1"));
    std::ofstream(root / "templates" / "bench_group.json") << group.dump();
  }
  ~BenchAssets() {
    // With an error code, remove_all reports a failed cleanup there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  EngineOptions Options() const {
    EngineOptions options;
    options.assetRoots = {root.string()};
    return options;
  }

 private:
  std::filesystem::path root;
};

// The files are written on the first call and shared by all benchmarks. Callers pass the result
// straight to the engine's constructor, so Spinner is registered before any scene or template that
// names it is loaded.
const BenchAssets& Assets() {
  static BenchAssets assets;
  ComponentRegistry::Register<Spinner>("Spinner");
  Log::SetStderr(false);
  return assets;
}

void BM_LoadScene300(benchmark::State& state) {
  Engine engine(Assets().Options());
  for (auto _ : state) {
    if (!engine.LoadSceneNow("bench")) state.SkipWithError("scene did not load");
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_LoadScene300)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate300(benchmark::State& state) {
  Engine engine(Assets().Options());
  for (auto _ : state) {
    GameObject* copy = Instantiate(TemplateRef{"bench_group"}, {1, 2, 0}, Quaternion::identity());
    // Only the instantiation is timed. The copy is destroyed and a frame run with the clock
    // stopped, so that copies do not pile up and slow later iterations.
    state.PauseTiming();
    Destroy(copy);
    engine.Frame(0.02f);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_InstantiateTemplate300)->Unit(benchmark::kMillisecond);

void BM_Frame300Updating(benchmark::State& state) {
  Engine engine(Assets().Options());
  if (!engine.LoadSceneNow("bench")) state.SkipWithError("scene did not load");
  // One frame runs before the timing, so work done only on the first frame after a load is not
  // counted.
  engine.Frame(0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Frame300Updating)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine::bench
