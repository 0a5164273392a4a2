/*
 * Draws a frame from two process-wide lists that renderers and overlays join when constructed and
 * leave when destroyed. DrawFrame filters those lists down to this engine's visible components,
 * sorts them, paints the world and then the overlays, and presents the result. EndFrame draws each
 * time under the EveryFrame schedule; under ForScreenshots, SaveScreenshot draws on demand.
 */
#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/live_lists.h"
#include "engine/render/render.h"

namespace engine {

namespace {
RenderSystem* current = nullptr;
}  // namespace

// Never freed: a component outliving static destruction must still be able to leave.
std::vector<Camera*>& LiveLists::Cameras() {
  static auto* list = new std::vector<Camera*>;
  return *list;
}
std::vector<Renderer*>& LiveLists::Renderers() {
  static auto* list = new std::vector<Renderer*>;
  return *list;
}
std::vector<ScreenOverlay*>& LiveLists::Overlays() {
  static auto* list = new std::vector<ScreenOverlay*>;
  return *list;
}

Renderer::Renderer() { LiveLists::Join(LiveLists::Renderers(), this); }
Renderer::~Renderer() { LiveLists::Leave(LiveLists::Renderers(), this); }
ScreenOverlay::ScreenOverlay(const Component& c) : carrier(c) { LiveLists::Join(LiveLists::Overlays(), this); }
ScreenOverlay::~ScreenOverlay() { LiveLists::Leave(LiveLists::Overlays(), this); }

// Sort keys copied out of the component, plus the one to draw: world items set only renderer,
// overlay items only overlay.
struct RenderSystem::Item {
  int order;
  uint64_t creation;
  uint64_t sequence;
  const Renderer* renderer;
  ScreenOverlay* overlay;
};

RenderSystem::RenderSystem(Engine& e, std::unique_ptr<Window> w, DrawSchedule s)
    : engine(e), target(std::move(w)), schedule(s), previous(current) {
  current = this;
  engine.AddSystem(this);
}

RenderSystem::~RenderSystem() {
  engine.RemoveSystem(this);
  // Hands the role back to the system that was current before this one; if a newer one has taken
  // over, it stays current.
  if (current == this) current = previous;
}

RenderSystem* RenderSystem::Current() { return current; }

void RenderSystem::EndFrame() {
  if (schedule == DrawSchedule::EveryFrame) DrawFrame();
}

// The lists span engines, so a component of another engine's scene has to be rejected here.
bool RenderSystem::Shows(const Component& c) const {
  const GameObject* o = c.gameObject();
  return c.IsAlive() && c.IsEnabledFlag() && o && o->SceneEngine() == &engine && !o->IsMarkedForDestroy() &&
         o->activeInHierarchy();
}

void RenderSystem::DrawFrame() {
  Camera* camera = Camera::main();
  target->BeginDraw(camera ? camera->backgroundColor : Color(0, 0, 0, 1));
  CameraView view;
  // Read after BeginDraw, which may have resized the target to follow the window.
  view.width = target->Width();
  view.height = target->Height();
  // With no camera the view is 10 units tall: a height of 720 gives 72 pixels per unit.
  if (camera) view = camera->View(view.width, view.height);
  else view.pixelsPerUnit = view.height / 10.0f;

  world.clear();
  overlays.clear();
  for (Renderer* r : LiveLists::Renderers())
    if (Shows(*r)) world.push_back({r->sortingOrder, r->gameObject()->CreationIndex(), r->live.sequence, r, nullptr});
  for (ScreenOverlay* s : LiveLists::Overlays())
    if (Shows(s->carrier))
      overlays.push_back({s->OverlayOrder(), s->carrier.gameObject()->CreationIndex(), s->live.sequence, nullptr, s});
  // Ties go to creation order: of the objects, then of the components on one object.
  auto byOrder = [](const Item& a, const Item& b) {
    // Lower orders are painted first, so order 5 covers order 0.
    if (a.order != b.order) return a.order < b.order;
    if (a.creation != b.creation) return a.creation < b.creation;
    return a.sequence < b.sequence;
  };
  std::sort(world.begin(), world.end(), byOrder);
  std::sort(overlays.begin(), overlays.end(), byOrder);

  Painter& painter = target->painter();
  for (const Item& item : world) item.renderer->Draw(painter, view);
  for (const Item& item : overlays) item.overlay->DrawOverlay(painter);
  target->Present();
  painter.FinishFrame();
  ++framesDrawn;
  // Lets a second screenshot in the same engine frame reuse this picture.
  lastDrawnEngineFrame = engine.FrameCount();
}

bool RenderSystem::SaveScreenshot(const std::string& pngPath) {
  if (schedule == DrawSchedule::ForScreenshots && lastDrawnEngineFrame != engine.FrameCount()) DrawFrame();
  return target->SaveScreenshot(pngPath);
}

}  // namespace engine
