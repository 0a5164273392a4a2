/*
 * Answers a component's questions about its owner and type, and passes a behaviour's enabling,
 * delayed calls and routines on to the engine. Queries fall back to a default while owner or type
 * is unset. The scheduling calls go through Engine::Current, which throws when no engine is
 * current, whereas SetEnabled still records the flag without one.
 */
#include "engine/core/component.h"

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/error_boundary.h"
#include "engine/core/game_object.h"

namespace engine {

const std::string& Component::name() const {
  // Static because a reference is returned: it must outlive the call.
  static const std::string none;
  return owner ? owner->name() : none;
}

const std::string& Component::tag() const {
  static const std::string none;
  return owner ? owner->tag() : none;
}

bool Component::CompareTag(std::string_view t) const { return owner && owner->CompareTag(t); }

const std::string& Component::TypeName() const {
  static const std::string unknown = "Component";
  return type ? type->name : unknown;
}

void Component::DumpState(nlohmann::json&) const {}

bool Component::isActiveAndEnabled() const { return IsEnabledFlag() && owner && owner->activeInHierarchy(); }

void Behaviour::SetEnabled(bool value) {
  if (enabledFlag == value) return;
  // Set before the hooks run, so a nested call with the same value returns above instead of
  // recursing.
  enabledFlag = value;
  Engine* e = Engine::CurrentOrNull();
  GameObject* o = gameObject();
  if (e && o && o->activeInHierarchy() && awoken) {
    if (value)
      e->EnableComponent(this);
    else
      e->DisableComponent(this);
  }
  // Whatever ran above, and also out of play (no OnEnable or OnDisable then), the frame calls it
  // only while its flag is on.
  if (Engine* home = o ? o->SceneEngine() : nullptr) home->Relist(*this);
}

void Behaviour::Invoke(const std::string& method, float delay) {
  // The rate of -1 marks a single call with no repeat.
  Engine::Current().ScheduleInvoke(this, method, delay, -1);
}

void Behaviour::InvokeRepeating(const std::string& method, float delay, float rate) {
  Engine::Current().ScheduleInvoke(this, method, delay, rate);
}

void Behaviour::CancelInvoke() { Engine::Current().CancelInvokes(this, nullptr); }
void Behaviour::CancelInvoke(const std::string& method) { Engine::Current().CancelInvokes(this, &method); }
bool Behaviour::IsInvoking(const std::string& method) const { return Engine::Current().HasInvoke(this, method); }

int Behaviour::StartCoroutine(Routine routine) { return Engine::Current().StartRoutine(this, std::move(routine)); }
void Behaviour::StopCoroutine(int id) {
  // Id 0 means every routine of this behaviour to StopRoutines, yet StartCoroutine returns 0 for
  // one that finished at once; passing it on would stop the others.
  if (id != 0) Engine::Current().StopRoutines(this, id);
}
void Behaviour::StopAllCoroutines() { Engine::Current().StopRoutines(this, 0); }

std::string DescribeCallSite(const Component* component, std::string_view hook) {
  if (!component) return std::string(hook);
  std::string where = component->TypeName() + "." + std::string(hook);
  // For example, Update on an object named Hero gives PlayerMovement.Update on 'Hero'.
  if (component->gameObject()) where += " on '" + component->gameObject()->name() + "'";
  return where;
}

}  // namespace engine
