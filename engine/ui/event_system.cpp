#include <optional>

#include "engine/core/engine.h"
#include "engine/core/error_boundary.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"

namespace engine {

namespace {

bool TakesPointer(const Component* c) {
  if (!c->isActiveAndEnabled()) return false;
  return dynamic_cast<const IPointerDownHandler*>(c) || dynamic_cast<const IPointerUpHandler*>(c) ||
         dynamic_cast<const IPointerClickHandler*>(c) || dynamic_cast<const Button*>(c);
}

// A press on a label or icon belongs to the nearest object above it that handles pointers (the
// button the label sits on).
GameObject* HandlerObject(GameObject* hit) {
  for (GameObject* o = hit; o; o = o->ParentObject())
    for (auto& c : o->Components())
      if (c->IsAlive() && TakesPointer(c.get())) return o;
  return nullptr;
}

// Calls `call` on every enabled component of `object` that implements Handler. Handlers may add
// components, so the list is walked by index.
template <class Handler, class Call>
void Send(GameObject* object, const char* hook, Call call) {
  for (size_t i = 0; i < object->Components().size(); ++i) {
    Component* c = object->Components()[i].get();
    if (!c->IsAlive() || !c->HasStarted() || !c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<Handler*>(c)) RunGuarded(c, hook, [&] { call(*h); });
  }
}

}  // namespace

EventSystem::EventSystem(Engine& e) : engine(e) { engine.AddSystem(this); }

EventSystem::~EventSystem() { engine.RemoveSystem(this); }

GameObject* EventSystem::TargetAt(Vector2 screenPosition) {
  GameObject* top = nullptr;
  for (Canvas* canvas : Canvas::RootCanvases())
    for (const UiElement& e : canvas->Elements())
      if (e.rect.Contains(screenPosition)) top = e.object;
  return top ? HandlerObject(top) : nullptr;
}

std::optional<ScreenRect> EventSystem::DrawnRect(const GameObject* object) {
  for (Canvas* canvas : Canvas::RootCanvases())
    for (const UiElement& e : canvas->Elements())
      if (e.object == object) return e.rect;
  return std::nullopt;
}

GameObject* EventSystem::Pressed(int pointerId) const {
  auto it = presses.find(pointerId);
  return it == presses.end() ? nullptr : it->second.Get();
}

void EventSystem::BeginFrame() {
  clickedThisFrame.clear();
  for (const PointerEvent& e : Input::PointerEvents()) {
    // A handler of the previous event may have made new buttons: they start before this one.
    engine.StartPending();
    PointerEventData data;
    data.pointerId = e.pointerId;
    data.position = e.screenPosition;
    GameObject* over = nullptr;
    if (e.targetObject.empty()) {
      over = TargetAt(e.screenPosition);
    } else if (GameObject* named = GameObject::Find(e.targetObject)) {
      // Pressed where the mouse would press it, at its centre: whatever lies on top there (a
      // dialog, an advertisement) takes the press instead, as it would a real one.
      if (const std::optional<ScreenRect> drawn = DrawnRect(named)) {
        data.position = drawn->Center();
        over = TargetAt(data.position);
      } else {
        over = HandlerObject(named);
      }
    } else if (e.kind != PointerEvent::Kind::Move) {
      Log::Warning("No active object named '" + e.targetObject + "' takes the pointer event");
    }

    if (e.pointerId == 0) Hover(over);  // only the mouse hovers; fingers just press
    switch (e.kind) {
      case PointerEvent::Kind::Down:
        if (Button* b = over ? over->GetComponent<Button>() : nullptr) ++b->pressCount;
        // Remembered even when nothing is hit, so a release over a button does not click it.
        presses[e.pointerId] = Ref<GameObject>(over);
        data.pointerPress = over;
        if (over) Send<IPointerDownHandler>(over, "OnPointerDown", [&](auto& h) { h.OnPointerDown(data); });
        break;
      case PointerEvent::Kind::Up: {
        auto it = presses.find(e.pointerId);
        GameObject* pressed = it == presses.end() ? nullptr : it->second.Get();
        if (it != presses.end()) presses.erase(it);
        if (!pressed) break;
        if (Button* b = pressed->GetComponent<Button>(); b && b->pressCount > 0) --b->pressCount;
        data.pointerPress = pressed;
        Send<IPointerUpHandler>(pressed, "OnPointerUp", [&](auto& h) { h.OnPointerUp(data); });
        if (over != pressed) break;
        clickedThisFrame[e.pointerId] = Ref<GameObject>(pressed);
        Click(pressed, data);
        break;
      }
      case PointerEvent::Kind::Click: {
        // A script's click comes as Down, Up and Click: the Up already clicked (and may have
        // opened something new under the pointer), so the Click adds nothing.
        if (!over || clickedThisFrame.count(e.pointerId)) break;
        data.pointerPress = over;
        Click(over, data);
        break;
      }
      case PointerEvent::Kind::Move:
        break;
    }
  }
}

void EventSystem::Hover(GameObject* over) {
  if (hovered == over) return;
  if (Button* b = hovered ? hovered->GetComponent<Button>() : nullptr) b->isHighlighted = false;
  hovered = over;
  if (Button* b = over ? over->GetComponent<Button>() : nullptr) b->isHighlighted = true;
}

void EventSystem::Click(GameObject* target, PointerEventData& data) {
  Send<IPointerClickHandler>(target, "OnPointerClick", [&](auto& h) { h.OnPointerClick(data); });
  Send<Button>(target, "onClick", [](Button& b) {
    if (b.interactable()) b.onClick.Invoke(&b);
  });
}

}  // namespace engine
