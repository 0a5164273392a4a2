// The co-op controller's deaths, life counter, game-over panel and refills.

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/scene_names.h"
#include "game/core/tags.h"
#include "game/level/obstacle_change.h"
#include "game/level/player_lives.h"
#include "game/online/player_movement_online.h"
#include "game/services/ad_manager.h"
#include "game/services/ad_mob_manager.h"

namespace game {

using engine::Log;

void PlayerMovementOnline::OnEnable() {
  // OnReady is raised only once, so this covers a manager created later, while the RegisterAd
  // coroutine covers one that already exists. Both end in Register.
  rewardHookup.ListenForReady([self = engine::Ref<PlayerMovementOnline>(this)] { self->Register(); });
}

void PlayerMovementOnline::OnDisable() { rewardHookup.StopListeningForReady(); }

void PlayerMovementOnline::OnDestroy() { rewardHookup.Detach(); }

void PlayerMovementOnline::OnCollisionEnter2D(const engine::Collision2D& collision) {
  // Each device simulates copies of both players; only the owner's copy reports, so one hit is not
  // reported by every device.
  if (!isLocalPlayer()) return;
  engine::GameObject* other = collision.collider ? collision.collider->gameObject() : nullptr;
  if (!other || !other->CompareTag(Tags::Obstacle)) return;
  if (auto* change = other->GetComponent<ObstacleChange>()) change->ChangeSprite();
  CmdReportDeath();
}

void PlayerMovementOnline::CmdReportDeath() {
  // On a host the layer runs the reset at once, without a message.
  SendCommand(kCmdReportDeathId, {});
}

namespace {

/// Whether an event at `now` is still part of the one stamped `last` (negative: none yet).
bool WithinRespawnGuard(double last, double now) {
  // With a stamp of 10.0, an event at 10.3 belongs to the same death, while one at 10.5 counts as
  // new.
  return last >= 0 && now - last < PlayerMovementOnline::kRespawnGuardSeconds;
}

}  // namespace

// One player's report sends every active player back to its start. All of them are stamped with
// the same time, so the partner's own report of the same moment is stopped by the guard on its
// copy.
void PlayerMovementOnline::DeathReset() {
  double now = engine::Engine::Current().GameTime();
  if (WithinRespawnGuard(lastDeathReset, now)) return;
  for (engine::GameObject* o : engine::Engine::Current().Objects()) {
    if (!o->activeInHierarchy()) continue;
    for (auto* player : o->GetComponents<PlayerMovementOnline>()) {
      player->lastDeathReset = now;
      player->transform()->SetPosition({player->startingPosition.x, player->startingPosition.y, 0});
      if (auto* sync = player->GetComponent<engine::NetworkTransform>()) sync->Teleport();
      // Each player object sends its own call, so each owner runs RespawnStep on its own player
      // and loses a life there.
      player->RpcExecuteRespawn();
    }
  }
}

void PlayerMovementOnline::RpcExecuteRespawn() { SendRpc(kRpcExecuteRespawnId, {}); }

void PlayerMovementOnline::RespawnStep() {
  transform()->SetPosition({startingPosition.x, startingPosition.y, 0});
  // Velocity and spin are cleared so that the fall or push from before the death does not carry on
  // from the start point.
  if (auto* body = GetComponent<engine::Rigidbody2D>()) {
    body->SetVelocity({0, 0});
    body->SetAngularVelocity(0);
  }
  // A teleport: the copy does not glide back towards where the server last saw it.
  if (auto* sync = GetComponent<engine::NetworkTransform>()) sync->Teleport();
  // Every copy is moved, even inside the guard time; only the life count below is limited to the
  // owner and to one per death.
  if (!isLocalPlayer()) return;
  double now = engine::Engine::Current().GameTime();
  if (WithinRespawnGuard(lastRespawnLife, now)) return;
  lastRespawnLife = now;
  if (!player_lives::TakeOne(currentLives, livesText.Get())) ShowGameOverPanel();
}

void PlayerMovementOnline::Respawn() {
  if (!player_lives::TakeOne(currentLives, livesText.Get())) {
    ShowGameOverPanel();
    return;
  }
  Log::Info("جان باقی ماند: " + std::to_string(currentLives));
  PutAtStart();
}

// Moves this copy only and sends no command or remote call of its own.
void PlayerMovementOnline::PutAtStart() {
  transform()->SetPosition({startingPosition.x, startingPosition.y, 0});
  if (rb) rb->SetVelocity({0, 0});
  if (auto* sync = GetComponent<engine::NetworkTransform>()) sync->Teleport();
}

void PlayerMovementOnline::WatchAdForLives() {
  Log::Info("CLICK AD BUTTON");
  engine::Ref<PlayerMovementOnline> self(this);
  // The reward arrives later, when a scene change may have destroyed this player, so the reference
  // is tested before use.
  AdMobManager::Instance->ShowRewardedAd([self] {
    if (self) self->OnAdRewarded();
  });
}

void PlayerMovementOnline::ExitToMenu() {
  Log::Info("خروج به منو.");
  engine::SceneManager::LoadScene(SceneNames::MainMenu);
}

void PlayerMovementOnline::UpdateLivesUI() { player_lives::Show(livesText.Get(), currentLives); }

void PlayerMovementOnline::ShowGameOverPanel() {
  engine::Ref<PlayerMovementOnline> self(this);
  panel.Show(gameOverPanel.Get(), watchAdButton.Get(), exitButton.Get(), [self] { self->WatchAdForLives(); },
             [self] { self->ExitToMenu(); });
}

// Shared end of both ad routes: the action attached in Register and the callback given in
// WatchAdForLives. The refill concerns this device's counter; the partner's is untouched.
void PlayerMovementOnline::OnAdRewarded() {
  player_lives::Refill(currentLives, maxLives, livesText.Get());
  if (gameOverPanel) gameOverPanel->SetActive(false);
  PutAtStart();
}

void PlayerMovementOnline::Register() {
  rewardHookup.Attach([self = engine::Ref<PlayerMovementOnline>(this)] { self->OnAdRewarded(); });
}

engine::Routine PlayerMovementOnline::RegisterAd() {
  while (!AdManager::Instance) co_await engine::NextFrame{};
  Register();
}

}  // namespace game
