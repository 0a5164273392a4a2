// The main menu's daily free lives: 50 lives once every 24 hours, with a live countdown.

#include <charconv>
#include <cstdio>
#include <stdexcept>

#include "engine/core/math.h"
#include "engine/core/game_object.h"
#include "engine/platform/date_time.h"
#include "engine/platform/player_prefs.h"
#include "engine/ui/ui.h"
#include "game/core/persistent_keys.h"
#include "game/menus/main_menu.h"

namespace game {
namespace {

// Read when no lives are saved, so a first claim on a fresh save gives 50 + 50 = 100.
constexpr int kDefaultLives = 50;
constexpr int kDailyLives = 50;

/// The stored claim moment; "0" (never claimed) reads as 0001-01-01.
engine::DateTime ReadLastClaim(const char* key) {
  std::string text = engine::PlayerPrefs::GetString(key, "0");
  long long packed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), packed);
  // The whole text must be a number: "12x" parses as 12 but stops at the x, and an empty text sets
  // ec, so both throw.
  if (ec != std::errc() || end != text.data() + text.size())
    throw std::runtime_error("saves.db: \"LastClaimTime\" is not a decimal 64-bit integer");
  try {
    return engine::DateTime::FromBinary(packed);
  } catch (const std::invalid_argument& e) {
    // Rethrown so that the message names the saved key as well as the date error.
    throw std::runtime_error(std::string("saves.db: \"LastClaimTime\" holds no valid date (") + e.what() + ")");
  }
}

}  // namespace

void MainMenu::Update() { CheckButtonStatus(); }

void MainMenu::CheckButtonStatus() {
  engine::DateTime lastClaim = ReadLastClaim(LastClaimTimeKey);
  // For a player who never claimed, the elapsed time is some two thousand years, so the remaining
  // time is negative and the button is enabled.
  engine::TimeSpan elapsed = engine::DateTime::Now() - lastClaim;
  engine::TimeSpan remaining = engine::TimeSpan::FromHours(CooldownHours) - elapsed;

  engine::Button& button = *freeLivesButton;
  engine::Text* label = button.gameObject()->GetComponentInChildren<engine::Text>();
  if (!label) throw std::runtime_error("MainMenu: the free lives button has no text label");
  // A claim 23 hours old leaves 1 hour and shows "01:00:00"; at exactly 24 hours the remainder is
  // 0 and the button opens.
  if (remaining.TotalSeconds() > 0) {
    button.SetInteractable(false);
    label->SetText("Claim daily reward in " + FormatTime(remaining));
  } else {
    button.SetInteractable(true);
    label->SetText("Claim your daily reward lives");
  }
}

std::string MainMenu::FormatTime(engine::TimeSpan span) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", span.Hours(), span.Minutes(), span.Seconds());
  return text;
}

void MainMenu::ClaimReward() {
  int lives = engine::PlayerPrefs::GetInt(PersistentKeys::Lives, kDefaultLives);
  engine::PlayerPrefs::SetInt(PersistentKeys::Lives, engine::math::AddClamped(lives, kDailyLives));
  engine::PlayerPrefs::Save();
  engine::PlayerPrefs::SetString(LastClaimTimeKey, std::to_string(engine::DateTime::Now().ToBinary()));
  engine::PlayerPrefs::Save();
  // Disables the button now instead of at the next Update, which closes the gap in which another
  // click could claim again.
  CheckButtonStatus();
}

}  // namespace game
