#pragma once

#include "engine/core/component_registry.h"
#include "engine/core/ref.h"

namespace game {

/// Single-instance manager that the goals notify at every completed stage. The first one created
/// stays for the rest of the run; copies in later stages remove their own objects on creation.
class GameManage : public engine::Behaviour {
 public:
  /// The live manager, or empty.
  static engine::Ref<GameManage> Instance;

  /// Keeps the first instance (surviving scene loads) and destroys later copies' objects.
  void Awake() override;

  /// Logs "Level Complete!". Static because it uses no state: a later stage's goal names its own
  /// scene's copy, which has already removed itself by the time the goal is reached.
  static void LevelComplete();
};

}  // namespace game
