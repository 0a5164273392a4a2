/*
 * Settles on a button in Start, preferring the one set in the scene, and afterwards acts through
 * its click listener.
 */
#include "game/level/pause_menu.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/scene_names.h"

namespace game {

void PauseMenu::Start() {
  if (!menuButton) menuButton = GetComponent<engine::Button>();
  // With no button found, nothing is wired and no error is raised.
  if (menuButton) menuButton->onClick.AddListener([self = engine::Ref<PauseMenu>(this)] { self->GoToMainMenu(); });
}

void PauseMenu::GoToMainMenu() {
  engine::Log::Info("Going to Main Menu...");
  engine::SceneManager::LoadScene(SceneNames::MainMenu);
}

}  // namespace game
