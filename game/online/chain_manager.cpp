/*
 * Polls on the server for two tagged players, then couples them through a spring joint that the
 * first one already carries; success cancels the polling.
 */
#include "game/online/chain_manager.h"

#include "engine/core/game_object.h"
#include "engine/physics/physics.h"
#include "game/core/tags.h"

namespace game {

void ChainManager::Describe(engine::TypeBuilder<ChainManager>& b) { b.Method("TryConnect", &ChainManager::TryConnect); }

void ChainManager::OnStartServer() { InvokeRepeating("TryConnect", 1.0f, 1.0f); }

void ChainManager::TryConnect() {
  std::vector<engine::GameObject*> players = engine::GameObject::FindGameObjectsWithTag(Tags::Player);
  if (players.size() < 2) return;
  p1 = players[0];
  p2 = players[1];
  auto* spring = p1->GetComponent<engine::SpringJoint2D>();
  // Returning before CancelInvoke keeps the repeating call alive, so the joint is looked for again
  // a second later.
  if (!spring) return;
  spring->SetEnabled(true);
  spring->autoConfigureDistance = false;
  spring->connectedBody = p2->GetComponent<engine::Rigidbody2D>();
  spring->distance = 2.5f;
  spring->dampingRatio = 0.4f;
  spring->frequency = 1.5f;
  CancelInvoke("TryConnect");
}

}  // namespace game
