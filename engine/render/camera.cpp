/*
 * Chooses the main camera and maps world positions to the screen. Cameras join a shared list when
 * constructed and leave it when destroyed; main searches that list, and WorldToScreen builds a
 * View from the current screen size.
 */
#include "engine/core/engine.h"
#include "engine/render/live_lists.h"
#include "engine/render/render.h"

namespace engine {

Camera::Camera() { LiveLists::Join(LiveLists::Cameras(), this); }
Camera::~Camera() { LiveLists::Leave(LiveLists::Cameras(), this); }

Camera* Camera::main() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  Camera* tagged = nullptr;
  Camera* firstActive = nullptr;
  // The lower creation index wins, then the lower sequence, so the choice does not hang on the
  // list's order.
  auto earlier = [](Camera* a, Camera* b) {
    if (!b) return true;
    uint64_t ca = a->gameObject()->CreationIndex(), cb = b->gameObject()->CreationIndex();
    return ca != cb ? ca < cb : LiveLists::Sequence(*a) < LiveLists::Sequence(*b);
  };
  for (Camera* c : LiveLists::Cameras()) {
    GameObject* o = c->gameObject();
    if (!o || o->SceneEngine() != engine || o->IsMarkedForDestroy() || !c->IsAlive() || !c->isActiveAndEnabled()) continue;
    if (o->CompareTag("MainCamera") && earlier(c, tagged)) tagged = c;
    if (earlier(c, firstActive)) firstActive = c;
  }
  return tagged ? tagged : firstActive;
}

// `size` is half the visible height: 5 in a 600-pixel window gives 60 pixels per unit, as does the
// fallback.
CameraView Camera::View(int windowWidth, int windowHeight) const {
  CameraView v;
  v.center = transform()->position().xy();
  v.width = windowWidth;
  v.height = windowHeight;
  // A zero or negative size would flip or collapse the world; keep the last sane scale instead.
  v.pixelsPerUnit = size > 0 ? windowHeight / (2 * size) : windowHeight / 10.0f;
  return v;
}

Vector3 Camera::WorldToScreen(Vector3 world) const {
  CameraView v = View(Screen::width(), Screen::height());
  Vector2 s = v.ToScreen(world.xy());
  // z is the depth relative to the camera, not a pixel value.
  return {s.x, s.y, world.z - transform()->position().z};
}

void Camera::Describe(TypeBuilder<Camera>& b) {
  b.Field("orthographicSize", &Camera::size).Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
