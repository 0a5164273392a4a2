/*
 * Collects the players that start on the server and joins the first two with a distance joint. The
 * link is then handed to the first player's controller, which synchronises it so that clients can
 * draw the rope. Both steps do nothing but warn when no server is active.
 */
#include "game/online/rope_renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/net.h"
#include "engine/physics/physics.h"
#include "game/online/player_movement_online.h"

namespace game {

engine::Ref<RopeRenderer> RopeRenderer::Instance;

void RopeRenderer::Awake() {
  // The first instance stays; a later one destroys its whole object, not just this component.
  if (!Instance)
    Instance = this;
  else
    engine::Destroy(gameObject());
}

void RopeRenderer::RegisterPlayer(engine::GameObject* player) {
  if (!engine::NetworkServer::active()) {
    engine::Log::Warning(
        "[Server] function 'System.Void RopeRenderer::RegisterPlayer(engine.GameObject)' called when server was not "
        "active");
    return;
  }
  connectedPlayers.emplace_back(player);
  // Equality makes this fire on the second registration only; a third player is stored without
  // linking again.
  if (connectedPlayers.size() == 2) LinkPlayersWithRope();
}

void RopeRenderer::LinkPlayersWithRope() {
  if (!engine::NetworkServer::active()) {
    engine::Log::Warning(
        "[Server] function 'System.Void RopeRenderer::LinkPlayersWithRope()' called when server was not active");
    return;
  }
  engine::GameObject* a = connectedPlayers[0].operator->();
  engine::GameObject* b = connectedPlayers[1].operator->();
  auto* joint = a->GetComponent<engine::DistanceJoint2D>();
  if (!joint) joint = a->AddComponent<engine::DistanceJoint2D>();
  // Kept disabled while it is configured, so physics does not act on half-set values.
  joint->SetEnabled(false);
  joint->connectedBody = b->GetComponent<engine::Rigidbody2D>();
  joint->autoConfigureDistance = false;
  joint->distance = 2.0f;
  // The joint only stops the players from getting further apart than 2 units; closer together they
  // move freely.
  joint->maxDistanceOnly = true;
  joint->SetEnabled(true);

  auto* controller = a->GetComponent<PlayerMovementOnline>();
  if (!controller) throw engine::MissingReference("no PlayerMovementOnline on '" + a->name() + "'");
  controller->SetConnectedPlayer(b);
  engine::Log::Info("Rope connected on Server and synced to Clients!");
}

void RopeRenderer::DumpState(nlohmann::json& out) const { out["connectedPlayers"] = connectedPlayers.size(); }

}  // namespace game
