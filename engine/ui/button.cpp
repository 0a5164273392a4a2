#include <nlohmann/json.hpp>

#include "engine/core/error_boundary.h"
#include "engine/ui/ui.h"

namespace engine {

void ClickEvent::Invoke(const Component* owner) {
  // A listener may add or remove listeners; this click runs the ones present when it began.
  std::vector<std::function<void()>> now = listeners;
  for (auto& listener : now) RunGuarded(owner, "onClick", listener);
}

void Button::DumpState(nlohmann::json& out) const {
  out["interactable"] = canInteract;
  out["listeners"] = onClick.ListenerCount();
}

void Button::Describe(TypeBuilder<Button>& b) { b.Field("interactable", &Button::canInteract); }

}  // namespace engine
