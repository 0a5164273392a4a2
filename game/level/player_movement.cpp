/*
 * Carries the player from per-frame input through death to revival. Start settles the references,
 * the saved life count and the physics set-up that Update depends on, then connects to the ad
 * manager. An obstacle hit hides the player and enters Respawn, which either reloads the scene or
 * opens the game-over panel. From the panel, a granted reward returns through rewardHookup to
 * OnAdRewarded, which refills the lives and reloads.
 */
#include "game/level/player_movement.h"

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/system_info.h"
#include "game/core/scene_names.h"
#include "game/core/tags.h"
#include "game/level/mobile_input.h"
#include "game/level/obstacle_change.h"
#include "game/level/player_lives.h"
#include "game/services/ad_manager.h"

namespace game {

using engine::Log;

void PlayerMovement::Describe(engine::TypeBuilder<PlayerMovement>& b) {
  b.Field("moveSpeed", &PlayerMovement::moveSpeed)
      .Field("jumpForce", &PlayerMovement::jumpForce)
      .Field("groundCheck", &PlayerMovement::groundCheck)
      .Field("groundLayer", &PlayerMovement::groundLayer)
      .Field("gameOverPanel", &PlayerMovement::gameOverPanel)
      .Field("watchAdButton", &PlayerMovement::watchAdButton)
      .Field("exitButton", &PlayerMovement::exitButton)
      .Field("livesText", &PlayerMovement::livesText);
}

void PlayerMovement::OnEnable() {
  // Listening has to begin before Start creates the manager, or the ready signal raised there
  // would find no callback.
  rewardHookup.ListenForReady([self = engine::Ref<PlayerMovement>(this)] { self->Register(); });
}

// Ends only the wait for readiness. The reward callback stays attached until OnDestroy, because
// death deactivates the player before the panel offers its advertisement.
void PlayerMovement::OnDisable() { rewardHookup.StopListeningForReady(); }

void PlayerMovement::Start() {
  Log::Info("Player ID: " + engine::SystemInfo::deviceUniqueIdentifier());

  if (!livesText) {
    engine::GameObject* label = engine::GameObject::Find("LivesText");
    if (!label) throw engine::MissingReference("no active object named \"LivesText\"");
    livesText = label->GetComponent<engine::Text>();
  }
  if (!gameOverPanel) gameOverPanel = engine::GameObject::Find("GameOverPanel");
  // A panel found by name is active when the stage loads; it starts hidden.
  if (gameOverPanel) gameOverPanel->SetActive(false);

  currentLives = player_lives::Load(maxLives);
  Log::Info("تعداد جان فعلی: " + std::to_string(currentLives));

  moveSpeed = 2.0f;
  jumpForce = 4.0f;

  animator = GetComponent<engine::Animator>();
  col = GetComponent<engine::Collider2D>();
  // Frictionless and bounceless, so the character neither sticks to walls nor bounces.
  auto material = std::make_shared<engine::PhysicsMaterial2D>();
  material->friction = 0;
  material->bounciness = 0;
  col->SetSharedMaterial(material);

  rb = GetComponent<engine::Rigidbody2D>();
  // Contacts must not tip the character over; Update alone sets its facing.
  rb->SetFreezeRotation(true);

  UpdateLivesUI();

  // Creating the manager raises OnReady, which runs Register for this controller right here.
  AdManager::CreateIfMissing();
  // Covers a manager that already existed, when nothing is created above. After a fresh creation,
  // Register is reached a second time through this routine.
  StartCoroutine(RegisterAd());
}

void PlayerMovement::Update() {
  float h = engine::Input::GetAxisRaw("Horizontal");
  bool keyJump = engine::Input::GetKeyDown(engine::KeyCode::Space);
  // The on-screen request is consumed every frame, jump or not, so it never waits for a landing.
  bool touchJump = MobileInput::isJumpPressed;
  MobileInput::isJumpPressed = false;

  // The buttons add to the axis, so an axis of -1 with the right button held gives 0 and the
  // character stands still. Right wins when both buttons are held.
  if (MobileInput::isRightPressed)
    h += 1;
  else if (MobileInput::isLeftPressed)
    h -= 1;

  engine::Rigidbody2D& body = *rb;
  // Vertical speed is carried over so that falls and jumps continue; with h at 1 the horizontal
  // speed is 2.
  body.SetVelocity({h * moveSpeed, body.velocity().y});

  isGrounded = engine::Physics2D::OverlapCircle(groundCheckAt.Of(*groundCheck).xy(), 0.2f, groundLayer) != nullptr;

  animator->SetBool("walk", h != 0);

  // At h == 0 neither branch runs, which keeps the last facing.
  if (h < 0)
    transform()->SetLocalRotation(engine::Quaternion::Euler(0, -180, 0));
  else if (h > 0)
    transform()->SetLocalRotation(engine::Quaternion::Euler(0, 0, 0));

  // Replaces the vertical speed instead of adding to it, so a jump starts at 4 whatever the speed
  // was before.
  if ((keyJump || touchJump) && isGrounded) body.SetVelocity({body.velocity().x, jumpForce});
}

void PlayerMovement::OnCollisionEnter2D(const engine::Collision2D& collision) {
  // The collider that touched decides, not the body it hangs on: a moving obstacle may carry its
  // deadly collider on a child.
  engine::GameObject* other = collision.collider ? collision.collider->gameObject() : nullptr;
  if (!other || !other->CompareTag(Tags::Obstacle)) return;
  if (auto* change = other->GetComponent<ObstacleChange>()) change->ChangeSprite();

  // The lookup must succeed before a life is taken: a throw here leaves the handler without
  // reaching Respawn.
  engine::GameObject* player = engine::GameObject::FindWithTag(Tags::Player);
  if (!player) throw engine::MissingReference("no active object tagged \"Player\"");
  player->SetActive(false);
  Respawn();
}

void PlayerMovement::OnDestroy() { rewardHookup.Detach(); }

void PlayerMovement::DumpState(nlohmann::json& out) const {
  out["currentLives"] = currentLives;
  out["isGrounded"] = isGrounded;
}

void PlayerMovement::Respawn() {
  // With 2 lives the count drops to 1 and the scene reloads; with 1 it drops to 0 and the panel
  // opens instead.
  if (!player_lives::TakeOne(currentLives, livesText.Get())) {
    ShowGameOverPanel();
    return;
  }
  Log::Info("جان باقی ماند: " + std::to_string(currentLives));
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
}

void PlayerMovement::WatchAdForLives() {
  Log::Info("CLICK AD BUTTON");
  AdManager::Instance->ShowRewardedAd();
}

void PlayerMovement::ExitToMenu() {
  Log::Info("خروج به منو.");
  engine::SceneManager::LoadScene(SceneNames::MainMenu);
}

void PlayerMovement::UpdateLivesUI() { player_lives::Show(livesText.Get(), currentLives); }

void PlayerMovement::ShowGameOverPanel() {
  // The button actions run after this method has returned, so they hold a Ref to the controller.
  engine::Ref<PlayerMovement> self(this);
  panel.Show(gameOverPanel.Get(), watchAdButton.Get(), exitButton.Get(), [self] { self->WatchAdForLives(); },
             [self] { self->ExitToMenu(); });
}

void PlayerMovement::OnAdRewarded() {
  // Refilling comes before the reload, since the reloaded scene's Start loads the count again.
  player_lives::Refill(currentLives, maxLives, livesText.Get());
  gameOverPanel->SetActive(false);  // without its panel the stage is not loaded again
  engine::SceneManager::LoadScene(engine::SceneManager::GetActiveSceneName());
}

void PlayerMovement::Register() {
  rewardHookup.Attach([self = engine::Ref<PlayerMovement>(this)] { self->OnAdRewarded(); });
}

// Checks once per frame until the manager exists; with one already present, it registers without
// waiting for another frame.
engine::Routine PlayerMovement::RegisterAd() {
  while (!AdManager::Instance) co_await engine::NextFrame{};
  Register();
}

}  // namespace game
