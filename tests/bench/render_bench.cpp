#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render.h"

namespace {

// One offscreen frame of a stage-sized scene: 300 sprites of mixed shapes around the camera.
void BM_RenderFrame300Sprites(benchmark::State& state) {
  engine::Log::SetStderr(false);
  engine::Engine engine;
  engine::RenderSystem render(engine, std::make_unique<engine::OffscreenWindow>());
  engine::GameObject* cam = engine::GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<engine::Camera>()->SetOrthographicSize(4);
  for (int i = 0; i < 300; ++i) {
    engine::GameObject* o = engine::GameObject::Create("Sprite");
    o->transform()->SetPosition({static_cast<float>(i % 30) * 0.5f - 7, static_cast<float>(i / 30) * 0.8f - 4, 0});
    auto* s = o->AddComponent<engine::SpriteRenderer>();
    s->shape = static_cast<engine::SpriteShape>(i % 3);
    s->SetColor({0.2f + (i % 7) * 0.1f, 0.5f, 0.8f, 1});
    s->sortingOrder = i % 4;
  }
  for (auto _ : state) render.DrawFrame();
}
BENCHMARK(BM_RenderFrame300Sprites)->Unit(benchmark::kMillisecond);

}  // namespace
