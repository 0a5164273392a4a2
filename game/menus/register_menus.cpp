/*
 * Ties each menu component type to a name in the engine's component registry.
 */
#include "game/menus/register_menus.h"

#include "engine/core/component_registry.h"
#include "game/menus/bootstrap.h"
#include "game/menus/main_menu.h"
#include "game/menus/music_controller.h"
#include "game/menus/open_url_on_click.h"
#include "game/menus/splash_screen.h"

namespace game {

void RegisterMenuComponents() {
  // The names are separate strings, so renaming a class leaves its registered name as it was.
  engine::ComponentRegistry::Register<MainMenu>("MainMenu");
  engine::ComponentRegistry::Register<MusicController>("MusicController");
  engine::ComponentRegistry::Register<SplashScreen>("SplashScreen");
  engine::ComponentRegistry::Register<Bootstrap>("Bootstrap");
  engine::ComponentRegistry::Register<OpenURLOnClick>("OpenURLOnClick");
}

}  // namespace game
