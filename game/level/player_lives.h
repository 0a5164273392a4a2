#pragma once
// The steps both player controllers take with the life counter saved under "Lives" and with their
// game-over panel. Each controller keeps the counter and its scene references as its own fields
// and hands them in, so its scene data and dumps stay its own.

#include <functional>

#include "engine/core/game_object.h"
#include "engine/ui/ui.h"

namespace game::player_lives {

/// The saved counter; when the store has none, `maxLives`, saved at once as the first value.
int Load(int maxLives);
/// One life less (a counter saved at the bottom stays there), saved at once and shown on `label`.
/// With none left it logs so and returns false.
bool TakeOne(int& lives, engine::Text* label);
/// The refill: the counter becomes `maxLives` whatever it was, saved at once and shown on `label`.
void Refill(int& lives, int maxLives, engine::Text* label);
/// "Lives: " and the counter on `label`, when there is one.
void Show(engine::Text* label, int lives);

/// The game-over panel and its two buttons.
class GameOverPanel {
 public:
  /// Activates `panel` when there is one. The buttons get their click actions on the first show
  /// only, so repeated game overs never stack listeners and one click runs its action once.
  void Show(engine::GameObject* panel, engine::Button* watchAdButton, engine::Button* exitButton,
            std::function<void()> watchAd, std::function<void()> exit);

 private:
  bool buttonsWired = false;
};

}  // namespace game::player_lives
