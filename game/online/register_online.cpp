/*
 * Ties the text names of the co-op components to their C++ types, then registers the network calls
 * of the two player controllers.
 */
#include "game/online/register_online.h"

#include "engine/core/component_registry.h"
#include "game/online/chain_manager.h"
#include "game/online/coop_hud.h"
#include "game/online/network_player_controller.h"
#include "game/online/player_movement_online.h"
#include "game/online/rope_controller.h"
#include "game/online/rope_line.h"
#include "game/online/rope_renderer.h"

namespace game {

void RegisterOnlineComponents() {
  engine::ComponentRegistry::Register<PlayerMovementOnline>("PlayerMovementOnline");
  engine::ComponentRegistry::Register<NetworkPlayerController>("NetworkPlayerController");
  engine::ComponentRegistry::Register<RopeRenderer>("RopeRenderer");
  engine::ComponentRegistry::Register<ChainManager>("ChainManager");
  engine::ComponentRegistry::Register<RopeController>("RopeController");
  engine::ComponentRegistry::Register<RopeLine>("RopeLine");
  engine::ComponentRegistry::Register<CoopHud>("CoopHud");
  // These calls throw std::logic_error when a message id does not match its constant, so a renamed
  // command shows up at registration and not during play. Each must register the same texts on
  // server and client.
  PlayerMovementOnline::RegisterCalls();
  NetworkPlayerController::RegisterCalls();
}

}  // namespace game
