#pragma once
// Analytics start-up and the game's one gate for analytics events.

#include <atomic>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace game {

/// Single-instance manager on the persistent object "FirebaseInit". Starts the analytics
/// dependency check, counts the first start of each UTC day and gates every event.
class FirebaseInit : public engine::Behaviour {
 public:
  /// The live instance; empty until the first one is created and once its object is destroyed.
  static engine::Ref<FirebaseInit> Instance;

  /// Sends the bare event `eventName` once analytics has reported ready; drops it silently
  /// before. Callable from any thread.
  static void LogEventSafe(const std::string& eventName);

  /// Creation step: the single-instance rule, then the dependency check (without waiting).
  void Awake() override;
  /// Runs the daily start record.
  void Start() override;

  /// Whether analytics has reported ready in this run.
  static bool IsReady() { return firebaseReady.load(); }
  /// Clears the ready flag (between tests; the game never clears it).
  static void ResetForTesting() { firebaseReady = false; }

 private:
  friend void RegisterServiceComponents();

  /// Start-up hook: creates the manager before the first scene when Instance is missing.
  static void Bootstrap();
  /// Starts the dependency check; its continuation runs on a worker thread.
  void InitializeFirebase();
  /// Stores today's UTC date under "last_open_day" and sends "daily_active_user" when it changed.
  void TrackDailyOpen();

  static std::atomic<bool> firebaseReady;
};

}  // namespace game
