#pragma once
// The activity that shows the game, as the phone's interop reaches it.

#include <functional>
#include <memory>
#include <string>

#include "sdk/phone/intent.h"

namespace sdk {

/// The game's activity. Thread-safe.
///
/// Settings: "phone.activity_available" (default true; false makes Current throw),
/// "phone.installed_packages" (comma-separated package ids of the apps StartActivity can reach,
/// default none). Each started intent is logged and appended as a JSON line to "data_dir" (else
/// the store's default directory) / launched_intents.jsonl.
class Activity {
 public:
  /// The current activity; throws PhoneException when there is none.
  static std::shared_ptr<Activity> Current();

  /// Runs `work` later on the phone's UI thread and returns at once.
  void RunOnUiThread(std::function<void()> work);
  /// Hands the intent to its app; throws ActivityNotFoundException when the intent names no
  /// package or one that is not installed.
  void StartActivity(const Intent& intent);
};

}  // namespace sdk
