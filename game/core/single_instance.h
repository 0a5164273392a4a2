#pragma once
// The single-instance rule of the game's managers: the first live instance is kept in the
// class's static Instance and survives scene changes; any later one removes its own object.

#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace game {

/// Makes `self` the instance when none is live; otherwise destroys self's object. Returns true
/// for the instance that stays. Call from Awake.
template <class T>
bool ClaimSingleInstance(engine::Ref<T>& instance, T* self) {
  if (instance) {
    engine::Destroy(self->gameObject());
    return false;
  }
  instance = self;
  engine::DontDestroyOnLoad(self->gameObject());
  return true;
}

/// Creates a scene object named `objectName` carrying a T unless an instance is live; the
/// component's Awake runs inside this call.
template <class T>
void CreateIfMissing(const engine::Ref<T>& instance, const char* objectName) {
  if (!instance) engine::GameObject::Create(objectName)->template AddComponent<T>();
}

}  // namespace game
