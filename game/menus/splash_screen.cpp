/*
 * Switches from the splash scene to the main menu with a delayed call, found by the method name
 * that Describe registers.
 */
#include "game/menus/splash_screen.h"

#include "engine/core/engine.h"
#include "game/core/scene_names.h"

namespace game {

void SplashScreen::Describe(engine::TypeBuilder<SplashScreen>& b) {
  b.Field("delay", &SplashScreen::delay).Method("LoadMenu", &SplashScreen::LoadMenu);
}

void SplashScreen::Start() { Invoke("LoadMenu", delay); }

void SplashScreen::LoadMenu() { engine::SceneManager::LoadScene(SceneNames::MainMenu); }

}  // namespace game
