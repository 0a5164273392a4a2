#include "game/mechanics/register_mechanics.h"

#include "engine/core/component_registry.h"
#include "game/mechanics/bounce_pad.h"
#include "game/mechanics/destroy_self_and_parent.h"
#include "game/mechanics/falling_obstacle.h"
#include "game/mechanics/hidden_obstacle.h"
#include "game/mechanics/move_obstacle.h"
#include "game/mechanics/obstacle_come_up_from_ground.h"
#include "game/mechanics/obstacle_trigger.h"
#include "game/mechanics/remove_ground.h"
#include "game/mechanics/remove_ground_collider.h"
#include "game/mechanics/remove_panke.h"
#include "game/mechanics/show_ground.h"
#include "game/mechanics/trick.h"

namespace game {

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
}

}  // namespace game
