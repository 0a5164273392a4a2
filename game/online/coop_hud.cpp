/*
 * Connects the scene's game-over panel and waiting image to the player objects, which appear at
 * run time. Start wires the buttons once, while Update polls the engine's object list for state
 * that arrives later.
 */
#include "game/online/coop_hud.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/online/player_movement_online.h"

namespace game {

void CoopHud::Describe(engine::TypeBuilder<CoopHud>& b) {
  b.Field("watchAdButton", &CoopHud::watchAdButton)
      .Field("exitButton", &CoopHud::exitButton)
      .Field("imageWait", &CoopHud::imageWait)
      .Field("gameOverPanel", &CoopHud::gameOverPanel);
}

PlayerMovementOnline* CoopHud::LocalPlayer() {
  for (engine::GameObject* o : engine::Engine::Current().Objects())
    if (auto* p = o->GetComponent<PlayerMovementOnline>(); p && p->isLocalPlayer()) return p;
  return nullptr;
}

void CoopHud::Start() {
  // The player is looked up at each click, not at wiring time, so the buttons work although the
  // player may not exist yet when Start runs.
  auto onLocalPlayer = [](void (PlayerMovementOnline::*action)()) {
    return [action] {
      PlayerMovementOnline* player = LocalPlayer();
      if (!player) throw engine::MissingReference("no local co-op player");
      (player->*action)();
    };
  };
  if (watchAdButton) watchAdButton->onClick.AddListener(onLocalPlayer(&PlayerMovementOnline::WatchAdForLives));
  if (exitButton) exitButton->onClick.AddListener(onLocalPlayer(&PlayerMovementOnline::ExitToMenu));
}

void CoopHud::Update() {
  if (PlayerMovementOnline* own = LocalPlayer(); own && !own->gameOverPanel) own->gameOverPanel = gameOverPanel;
  if (!imageWait || !imageWait->activeSelf()) return;
  // Scans all copies, because the link may be held by the partner's copy only.
  for (engine::GameObject* o : engine::Engine::Current().Objects())
    if (auto* p = o->GetComponent<PlayerMovementOnline>(); p && p->ConnectedPlayer()) {
      imageWait->SetActive(false);
      return;
    }
}

}  // namespace game
