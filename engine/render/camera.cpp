#include "engine/core/engine.h"
#include "engine/render/render.h"

namespace engine {

Camera* Camera::main() {
  Engine* engine = Engine::CurrentOrNull();
  if (!engine) return nullptr;
  Camera* firstActive = nullptr;
  for (GameObject* o : engine->Objects()) {
    Camera* c = o->GetComponent<Camera>();
    if (!c || !c->isActiveAndEnabled()) continue;
    if (o->CompareTag("MainCamera")) return c;
    if (!firstActive) firstActive = c;
  }
  return firstActive;
}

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
  return {s.x, s.y, world.z - transform()->position().z};
}

void Camera::Describe(TypeBuilder<Camera>& b) {
  b.Field("orthographicSize", &Camera::size).Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
