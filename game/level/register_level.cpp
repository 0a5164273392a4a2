/*
 * Binds the level component types to text names in the engine's registry.
 */
#include "game/level/register_level.h"

#include "engine/core/component_registry.h"
#include "game/level/camera_follow.h"
#include "game/level/game_manage.h"
#include "game/level/goal.h"
#include "game/level/mobile_input.h"
#include "game/level/obstacle_change.h"
#include "game/level/pause_menu.h"
#include "game/level/player_movement.h"

namespace game {

void RegisterLevelComponents() {
  // The names are literals separate from the classes, so renaming a class leaves its registered
  // name as it was; data that refers to a component by name depends on the literal staying the
  // same.
  engine::ComponentRegistry::Register<PlayerMovement>("PlayerMovement");
  engine::ComponentRegistry::Register<ObstacleChange>("ObstacleChange");
  engine::ComponentRegistry::Register<MobileInput>("MobileInput");
  engine::ComponentRegistry::Register<CameraFollow>("CameraFollow");
  engine::ComponentRegistry::Register<PauseMenu>("PauseMenu");
  engine::ComponentRegistry::Register<Goal>("Goal");
  engine::ComponentRegistry::Register<GameManage>("GameManage");
}

}  // namespace game
