#pragma once
// The splash scene's timer into the main menu.

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace game {

/// Loads "MainMenu" `delay` seconds of game time after it starts.
class SplashScreen : public engine::Behaviour {
 public:
  float delay = 3;

  /// Schedules LoadMenu.
  void Start() override;

  static void Describe(engine::TypeBuilder<SplashScreen>& b);

 private:
  void LoadMenu();
};

}  // namespace game
