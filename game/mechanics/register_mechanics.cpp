/*
 * Connects the mechanics component classes to the engine's ComponentRegistry, one Register call
 * per class, each pairing the C++ type with a string name. The calls take nothing from one
 * another, so the function is a flat list whose effect lies in the registry. A new mechanism needs
 * both its header included above, since the template argument must be a declared type, and a line
 * in the list.
 */
#include "game/mechanics/register_mechanics.h"

#include "engine/core/component_registry.h"
#include "game/mechanics/ball_destroyer.h"
#include "game/mechanics/ball_jumper.h"
#include "game/mechanics/bounce_pad.h"
#include "game/mechanics/destroy_self_and_parent.h"
#include "game/mechanics/falling_obstacle.h"
#include "game/mechanics/gorz_spawner.h"
#include "game/mechanics/hidden_obstacle.h"
#include "game/mechanics/move_door.h"
#include "game/mechanics/move_door_down.h"
#include "game/mechanics/move_obstacle.h"
#include "game/mechanics/moving_platform.h"
#include "game/mechanics/obstacle_come_up_from_ground.h"
#include "game/mechanics/obstacle_trigger.h"
#include "game/mechanics/player_teleport_manager.h"
#include "game/mechanics/portal_teleport.h"
#include "game/mechanics/remove_ground.h"
#include "game/mechanics/remove_ground_collider.h"
#include "game/mechanics/remove_panke.h"
#include "game/mechanics/rotate_obstacle.h"
#include "game/mechanics/rotator_y.h"
#include "game/mechanics/rotator_z.h"
#include "game/mechanics/show_ground.h"
#include "game/mechanics/simple_mover.h"
#include "game/mechanics/simple_spawner.h"
#include "game/mechanics/smaller_ground.h"
#include "game/mechanics/trick.h"
#include "game/mechanics/wall_go_up.h"
#include "game/mechanics/words.h"

namespace game {

// Each name is spelled like its class but is a separate string: renaming a class leaves the
// registered name as it was, and whatever finds a component by name depends on that string.
// Helpers such as StageMove and the timed moves are absent because they are not components.
void RegisterMechanicsComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<RemoveGround>("RemoveGround");
  ComponentRegistry::Register<Trick>("Trick");
  ComponentRegistry::Register<RemoveGroundCollider>("RemoveGroundCollider");
  ComponentRegistry::Register<DestroySelfAndParent>("DestroySelfAndParent");
  ComponentRegistry::Register<ShowGround>("ShowGround");
  ComponentRegistry::Register<HiddenObstacle>("HiddenObstacle");
  ComponentRegistry::Register<MoveObstacle>("MoveObstacle");
  ComponentRegistry::Register<ObstacleComeUpFromGround>("ObstacleComeUpFromGround");
  ComponentRegistry::Register<ObstacleTrigger>("ObstacleTrigger");
  ComponentRegistry::Register<FallingObstacle>("FallingObstacle");
  ComponentRegistry::Register<RemovePanke>("RemovePanke");
  ComponentRegistry::Register<BouncePad>("BouncePad");
  ComponentRegistry::Register<MoveDoor>("MoveDoor");
  ComponentRegistry::Register<MoveDoorDown>("MoveDoorDown");
  ComponentRegistry::Register<WallGoUp>("WallGoUp");
  ComponentRegistry::Register<SmallerGround>("SmallerGround");
  ComponentRegistry::Register<RotatorY>("RotatorY");
  ComponentRegistry::Register<RotatorZ>("RotatorZ");
  ComponentRegistry::Register<RotateObstacle>("RotateObstacle");
  ComponentRegistry::Register<MovingPlatform>("MovingPlatform");
  ComponentRegistry::Register<GorzSpawner>("GorzSpawner");
  ComponentRegistry::Register<SimpleSpawner>("SimpleSpawner");
  // Also attached from code by SimpleSpawner, which sets its speed and rise itself.
  ComponentRegistry::Register<SimpleMover>("SimpleMover");
  ComponentRegistry::Register<BallJumper>("BallJumper");
  ComponentRegistry::Register<BallDestroyer>("BallDestroyer");
  ComponentRegistry::Register<PortalTeleport>("PortalTeleport");
  ComponentRegistry::Register<PlayerTeleportManager>("PlayerTeleportManager");
  ComponentRegistry::Register<Words>("Words");
}

}  // namespace game
