/*
 * Asks the player to rate the game until a choice has been stored. ShowDialog checks the stored
 * choice, the dialog is built on the UI thread, and its buttons open the store, put the question
 * off or end the asking. The stored value is the only state, and it is written through MarkChosen
 * alone.
 */
#include "game/services/bazaar_rate_manager.h"

#include <memory>

#include "engine/core/log.h"
#include "engine/core/settings.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "sdk/phone/activity.h"
#include "sdk/phone/alert_dialog.h"

namespace game {
namespace {

constexpr const char* kRatedKey = "UserHasRated_Bazaar";
constexpr const char* kStorePackage = "com.farsitel.bazaar";

std::string DeepLinkPrefix() {
  return engine::Settings::Current().GetString("bazaar.rate_deeplink_prefix", "bazaar://details?id=");
}

std::string WebPagePrefix() {
  return engine::Settings::Current().GetString("bazaar.app_page_url", "https://cafebazaar.ir/app/");
}

// The rate button and the button that ends the asking both lead here, so 1 means that the player
// has chosen, not that a rating was given.
void MarkChosen() {
  engine::PlayerPrefs::SetInt(kRatedKey, 1);
  engine::PlayerPrefs::Save();
}

}  // namespace

BazaarRateManager::DialogClickListener::DialogClickListener(ClickAction action) : _action(std::move(action)) {}

void BazaarRateManager::DialogClickListener::onClick(sdk::DialogInterface* dialog, int which) {
  // Calling an empty std::function throws std::bad_function_call, so an unset action must be
  // skipped.
  if (_action) _action(dialog, which);
}

void BazaarRateManager::ShowDialog(bool forceShow) {
  // On a first run the key is missing and reads as 0, so the dialog appears; once 1 is stored,
  // only `forceShow` brings it back.
  if (forceShow || engine::PlayerPrefs::GetInt(kRatedKey, 0) != 1) ShowAndroidNativeDialog();
}

void BazaarRateManager::ShowAndroidNativeDialog() {
  try {
    sdk::Activity::Current()->RunOnUiThread([] {
      // This work may run after the outer try block has been left, so it needs a handler of its
      // own. The outer one covers getting the activity and posting.
      try {
        sdk::AlertDialog::Builder builder(sdk::Activity::Current());
        builder.SetTitle("حمایت از بازی");
        builder.SetMessage("حمایت شما برای ما خیلی ارزشمنده.");
        builder.SetCancelable(true);
        builder.SetPositiveButton("ثبت نظر", std::make_shared<DialogClickListener>(
                                                 [](sdk::DialogInterface*, int) { OpenBazaarRate(); }));
        // Stores nothing, so the next ShowDialog asks again. The same holds when the player
        // dismisses the dialog, which SetCancelable(true) allows.
        builder.SetNeutralButton("بعداً", std::make_shared<DialogClickListener>([](sdk::DialogInterface*, int) {}));
        builder.SetNegativeButton("دیگر نپرس", std::make_shared<DialogClickListener>(
                                                   [](sdk::DialogInterface*, int) { MarkChosen(); }));
        builder.Create()->Show();
      } catch (const std::exception& e) {
        engine::Log::Error(std::string("[BazaarRate] UI Thread Dialog Error: ") + e.what());
      }
    });
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("[BazaarRate] Failed to post to UI thread: ") + e.what());
  }
}

void BazaarRateManager::OpenBazaarRate() {
  // Stored before anything is launched, so the choice counts even if no page opens.
  MarkChosen();
  std::string packageId = engine::Application::identifier();
  try {
    sdk::Intent intent(sdk::Intent::ACTION_EDIT, sdk::Uri::Parse(DeepLinkPrefix() + packageId));
    intent.SetPackage(kStorePackage);
    sdk::Activity::Current()->StartActivity(intent);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("[BazaarRate] Failed to launch Bazaar intent: ") + e.what());
    engine::Application::OpenURL(WebPagePrefix() + packageId);
  }
}

}  // namespace game
