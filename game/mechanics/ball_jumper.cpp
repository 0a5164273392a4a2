/*
 * Reuses a fixed set of balls: Start records where each one lies and hides it, and a player entry
 * starts a coroutine that works through the list in order. isRunning stays set until the wait
 * after the last ball is over.
 */
#include "game/mechanics/ball_jumper.h"

#include "engine/core/game_object.h"
#include "game/mechanics/lookups.h"

namespace game {

namespace {
constexpr float kBallMass = 10;
}  // namespace

void BallJumper::Describe(engine::TypeBuilder<BallJumper>& b) {
  b.Field("ballList", &BallJumper::ballList).Field("jumpForce", &BallJumper::jumpForce);
}

void BallJumper::Start() {
  // Sized to the whole list, so an index means the same ball in both vectors even when entries are
  // missing.
  startPositions.assign(ballList.size(), engine::Vector3{});
  for (size_t i = 0; i < ballList.size(); ++i) {
    engine::Rigidbody2D* ball = ballList[i].Get();
    if (!ball) continue;
    startPositions[i] = ball->transform()->position();
    ball->gameObject()->SetActive(false);
    ball->SetMass(kBallMass);
  }
}

void BallJumper::OnTriggerEnter2D(engine::Collider2D* other) {
  if (IsTagged(other) && !isRunning) StartCoroutine(JumpSequence());
}

engine::Routine BallJumper::JumpSequence() {
  isRunning = true;
  for (size_t i = 0; i < ballList.size(); ++i) {
    engine::Rigidbody2D* ball = ballList[i].Get();
    if (ball && i < startPositions.size()) {
      ball->transform()->SetPosition(startPositions[i]);
      // A reused ball may still carry motion from its last flight; clearing it lets the impulse
      // alone set the launch speed.
      ball->SetVelocity({0, 0});
      ball->SetAngularVelocity(0);
      // Activated before the impulse, so the force meets an active body.
      ball->gameObject()->SetActive(true);
      ball->AddForce({0, jumpForce}, engine::ForceMode2D::Impulse);
    }
    co_await engine::Seconds{timeBetweenJumps};
  }
  isRunning = false;
}

}  // namespace game
