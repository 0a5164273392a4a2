// Cost of drawing one frame offscreen (1280x720, software renderer): a stage-sized world of 300
// sprites, and the same world under a canvas of buttons and labels. Each reports the heap
// allocations one frame makes once the text cache is warm (the `allocs` counter; goal 0).

#include <benchmark/benchmark.h>

#include "allocation_counter.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_builder.h"

namespace engine::bench {
namespace {

void AddWorld(int sprites) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>()->SetOrthographicSize(4);
  for (int i = 0; i < sprites; ++i) {
    GameObject* o = GameObject::Create("Sprite");
    o->transform()->SetPosition({static_cast<float>(i % 30) * 0.5f - 7, static_cast<float>(i / 30) * 0.8f - 4, 0});
    auto* s = o->AddComponent<SpriteRenderer>();
    s->shape = static_cast<SpriteShape>(i % 3);
    s->SetColor({0.2f + (i % 7) * 0.1f, 0.5f, 0.8f, 1});
    s->sortingOrder = i % 4;
  }
}

// A stage's controls: a lives label, a menu button and three touch buttons.
void AddControls() {
  GameObject* root = GameObject::Create("Canvas");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>();
  ui::AddLabel(ui::CreateElement(root, "Lives", {0, 1}, {0, 1}, {170, -40}, {300, 60}), "Lives: 50", 32);
  const char* buttons[] = {"Menu", "<", ">", "^"};
  for (int i = 0; i < 4; ++i) {
    GameObject* b = ui::CreateElement(root, buttons[i], {0, 0}, {0, 0}, {110.0f + i * 300, 100}, {160, 160});
    b->AddComponent<Image>()->color = Color(0.25f, 0.3f, 0.4f, 1);
    b->AddComponent<Button>();
    ui::AddLabel(b, buttons[i], 30);
  }
}

void RunFrames(benchmark::State& state, RenderSystem& render) {
  render.DrawFrame();  // fills the text cache
  uint64_t before = AllocationCount();
  for (auto _ : state) render.DrawFrame();
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCount() - before) /
                                                static_cast<double>(state.iterations()));
}

void BM_RenderFrame300Sprites(benchmark::State& state) {
  Log::SetStderr(false);
  Engine engine;
  RenderSystem render(engine, std::make_unique<OffscreenWindow>());
  AddWorld(300);
  RunFrames(state, render);
}
BENCHMARK(BM_RenderFrame300Sprites)->Unit(benchmark::kMillisecond);

void BM_RenderFrameStageWithControls(benchmark::State& state) {
  Log::SetStderr(false);
  Engine engine;
  RenderSystem render(engine, std::make_unique<OffscreenWindow>());
  AddWorld(40);
  AddControls();
  RunFrames(state, render);
}
BENCHMARK(BM_RenderFrameStageWithControls)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace engine::bench
