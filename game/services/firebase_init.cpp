/*
 * Starts the analytics SDK, records the first start of a UTC day and drops events until analytics
 * is ready. Awake launches the dependency check without waiting; its continuation sets
 * firebaseReady on a worker thread while other threads may be reading it in LogEventSafe, which is
 * why the flag is atomic.
 */
#include "game/services/firebase_init.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/date_time.h"
#include "engine/platform/player_prefs.h"
#include "sdk/analytics/analytics.h"
#include "game/core/single_instance.h"

namespace game {

engine::Ref<FirebaseInit> FirebaseInit::Instance;
std::atomic<bool> FirebaseInit::firebaseReady{false};

void FirebaseInit::Bootstrap() { CreateIfMissing(Instance, "FirebaseInit"); }

void FirebaseInit::Awake() {
  if (!ClaimSingleInstance(Instance, this)) return;
  InitializeFirebase();
}

void FirebaseInit::Start() { TrackDailyOpen(); }

void FirebaseInit::InitializeFirebase() {
  // Runs on the SDK's worker thread; it touches only the log, the atomic flag and the SDK.
  sdk::Analytics::CheckAndFixDependenciesAsync()->ContinueWith([](const sdk::DependencyCheck& check) {
    // Leaves before Result() is read; the flag stays unset, so LogEventSafe keeps dropping events.
    if (check.IsFaulted()) return;
    sdk::DependencyStatus status = check.Result();
    if (status.IsAvailable()) {
      engine::Log::Info("Firebase Ready");
      // Has to be set before the next event, which LogEventSafe would otherwise drop.
      firebaseReady = true;
      LogEventSafe("session_start");
    } else {
      engine::Log::Error("Firebase Error: " + status.name);
    }
  });
}

void FirebaseInit::TrackDailyOpen() {
  std::string today = engine::DateTime::UtcDateText();
  // Further starts on the stored date end here.
  if (today == engine::PlayerPrefs::GetString("last_open_day", "")) return;
  engine::PlayerPrefs::SetString("last_open_day", today);
  engine::PlayerPrefs::Save();
  LogEventSafe("daily_active_user");
  engine::Log::Info("DAU counted");
}

void FirebaseInit::LogEventSafe(const std::string& eventName) {
  if (firebaseReady) sdk::Analytics::LogEvent(eventName);
}

}  // namespace game
