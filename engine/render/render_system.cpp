#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace engine {

namespace {

RenderSystem* current = nullptr;

struct WorldItem {
  int order;
  uint64_t creation;
  size_t slot;
  const Renderer* renderer;
};

struct OverlayItem {
  int order;
  uint64_t creation;
  size_t slot;
  ScreenOverlay* overlay;
};

}  // namespace

RenderSystem::RenderSystem(Engine& e, std::unique_ptr<Window> w) : engine(e), target(std::move(w)), previous(current) {
  current = this;
  engine.AddSystem(this);
}

RenderSystem::~RenderSystem() {
  engine.RemoveSystem(this);
  if (current == this) current = previous;
}

RenderSystem* RenderSystem::Current() { return current; }

void RenderSystem::EndFrame() { DrawFrame(); }

void RenderSystem::DrawFrame() {
  Camera* camera = Camera::main();
  target->BeginDraw(camera ? camera->backgroundColor : Color(0, 0, 0, 1));
  CameraView view;
  view.width = target->Width();
  view.height = target->Height();
  if (camera) view = camera->View(view.width, view.height);
  else view.pixelsPerUnit = view.height / 10.0f;

  std::vector<WorldItem> world;
  std::vector<OverlayItem> overlays;
  for (GameObject* o : engine.Objects()) {
    if (!o->activeInHierarchy()) continue;
    const auto& comps = o->Components();
    for (size_t k = 0; k < comps.size(); ++k) {
      Component* c = comps[k].get();
      if (!c->IsAlive() || !c->IsEnabledFlag()) continue;
      if (auto* r = dynamic_cast<Renderer*>(c)) world.push_back({r->sortingOrder, o->CreationIndex(), k, r});
      else if (auto* s = dynamic_cast<ScreenOverlay*>(c)) overlays.push_back({s->OverlayOrder(), o->CreationIndex(), k, s});
    }
  }
  auto byOrder = [](const auto& a, const auto& b) {
    if (a.order != b.order) return a.order < b.order;
    if (a.creation != b.creation) return a.creation < b.creation;
    return a.slot < b.slot;
  };
  std::sort(world.begin(), world.end(), byOrder);
  std::sort(overlays.begin(), overlays.end(), byOrder);

  Painter& painter = target->painter();
  for (const WorldItem& item : world) item.renderer->Draw(painter, view);
  for (const OverlayItem& item : overlays) item.overlay->DrawOverlay(painter);
  target->Present();
  painter.FinishFrame();
}

bool RenderSystem::SaveScreenshot(const std::string& pngPath) { return target->SaveScreenshot(pngPath); }

}  // namespace engine
