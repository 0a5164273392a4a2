#pragma once

#include "engine/core/component_registry.h"
#include "engine/ui/ui.h"

namespace game {

/// The in-stage menu button: a click goes back to "MainMenu". Pauses and saves nothing.
class PauseMenu : public engine::Behaviour {
 public:
  /// The button to wire; the button on this object when unset.
  engine::Ref<engine::Button> menuButton;

  void Start() override;
  /// Loads "MainMenu"; the stage's progress is given up, the saved state stays as it is.
  void GoToMainMenu();

  static void Describe(engine::TypeBuilder<PauseMenu>& b) {
    b.Field("menuButton", &PauseMenu::menuButton);
  }
};

}  // namespace game
