#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

/// A trigger zone that destroys its parent object (when it has one) and itself when an object
/// tagged `playerTag` enters it.
class DestroySelfAndParent : public engine::Behaviour {
 public:
  /// The tag that sets it off.
  std::string playerTag = "Player";

  void OnTriggerEnter2D(engine::Collider2D* other) override;
  static void Describe(engine::TypeBuilder<DestroySelfAndParent>& b);
};

}  // namespace game
