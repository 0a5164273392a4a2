#pragma once
// Small lookups shared by the stage mechanisms.

#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/physics/physics.h"
#include "game/core/tags.h"

namespace game {

/// True when the collider belongs to an object tagged `tag` (the player by default).
inline bool IsTagged(const engine::Collider2D* collider, std::string_view tag = Tags::Player) {
  return collider && collider->gameObject()->CompareTag(tag);
}

/// The active object of that name; a missing one throws MissingReference, which stops the
/// calling handler with an error line naming the object.
inline engine::GameObject& FindRequired(std::string_view name) {
  if (engine::GameObject* o = engine::GameObject::Find(name)) return *o;
  throw engine::MissingReference("no active object named '" + std::string(name) + "'");
}

/// The component T of `object`; a missing one throws MissingReference.
template <class T>
T& RequiredComponent(const engine::GameObject& object, std::string_view what) {
  if (T* c = object.GetComponent<T>()) return *c;
  throw engine::MissingReference("'" + object.name() + "' has no " + std::string(what));
}

}  // namespace game
