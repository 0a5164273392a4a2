/*
 * Changes to the life counter go through the caller's own integer first, then the store, then the
 * label, so all three agree when a call returns. Loading draws nothing; the caller shows that
 * value itself.
 */
#include "game/level/player_lives.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/platform/player_prefs.h"
#include "game/core/persistent_keys.h"

namespace game::player_lives {

using engine::Log;
using engine::PlayerPrefs;

namespace {

void Save(int lives) {
  PlayerPrefs::SetInt(PersistentKeys::Lives, lives);
  PlayerPrefs::Save();
}

}  // namespace

int Load(int maxLives) {
  // Tests for the key, not the value, so a saved 0 or -1 comes back as it is instead of becoming a
  // fresh maxLives.
  if (PlayerPrefs::HasKey(PersistentKeys::Lives)) return PlayerPrefs::GetInt(PersistentKeys::Lives);
  Save(maxLives);
  return maxLives;
}

bool TakeOne(int& lives, engine::Text* label) {
  lives = engine::math::AddClamped(lives, -1);
  Save(lives);
  Show(label, lives);
  // Going from 2 to 1 returns true; 1 to 0, or 0 to -1, returns false.
  if (lives > 0) return true;
  Log::Info("جانها تمام شد! باید تبلیغ ببینی.");
  return false;
}

void Refill(int& lives, int maxLives, engine::Text* label) {
  Log::Info("Reward earned: lives refilled to " + std::to_string(maxLives));
  lives = maxLives;
  Save(lives);
  Show(label, lives);
}

void Show(engine::Text* label, int lives) {
  if (label) label->SetText("Lives: " + std::to_string(lives));
}

void GameOverPanel::Show(engine::GameObject* panel, engine::Button* watchAdButton, engine::Button* exitButton,
                         std::function<void()> watchAd, std::function<void()> exit) {
  if (panel) panel->SetActive(true);
  // Comes after the activation, so later game overs still show the panel, but their callbacks are
  // dropped and the first pair stays in use.
  if (buttonsWired) return;
  buttonsWired = true;
  if (watchAdButton) watchAdButton->onClick.AddListener(std::move(watchAd));
  if (exitButton) exitButton->onClick.AddListener(std::move(exit));
}

}  // namespace game::player_lives
