#pragma once
// Shared set-up of the service and menu tests: one harness per test, the simulated SDKs and the
// managers' static state reset around it. The run's clock steps with the frames, so a service's
// answer arrives at a known frame.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/settings.h"
#include "game/services/firebase_init.h"
#include "game/services/iap_manager.h"
#include "sdk/adivery/adivery.h"
#include "sdk/admob/mobile_ads.h"
#include "sdk/analytics/analytics.h"
#include "sdk/bazaar/bazaar.h"
#include "sdk/phone/ui_thread.h"
#include "sdk/purchasing/purchasing.h"
#include "tests/support/game_harness.h"

namespace game::test {

/// The analytics worker has nothing queued or running (checks done, continuations returned).
inline bool AnalyticsIdle() { return sdk::Analytics::WaitIdle(std::chrono::milliseconds(0)); }

class ServicesTest : public ::testing::Test {
 protected:
  explicit ServicesTest(HarnessOptions options = {}) : h(std::move(options)) {
    ResetOutsideState();
    // Ads answer at once; the tests wait for the hand-over to the main thread, never for time.
    Set("adivery.load_delay", 0);
    Set("admob.init_delay", 0);
    Set("admob.load_delay", 0);
    Set("analytics.check_delay", 0);
  }
  ~ServicesTest() override { ResetOutsideState(); }

  static void ResetOutsideState() {
    sdk::Adivery::Reset();
    sdk::MobileAds::Reset();
    sdk::Analytics::Reset();
    sdk::bazaar::StoreApp::Reset();
    sdk::UiThread::Reset();
    engine::MainThreadDispatcher::Instance().Clear();
    FirebaseInit::ResetForTesting();
    sdk::purchasing::UnityPurchasing::Reset();
    IAPManager::ResetForTesting();
  }

  /// Harness options with the store in a file of the harness's data directory.
  static HarnessOptions StoreOnDisk() {
    HarnessOptions o;
    o.storeOnDisk = true;
    return o;
  }

  static void Set(const std::string& key, nlohmann::json value) {
    engine::Settings::Current().Set(key, std::move(value));
  }

  /// Runs a frame: the service work due by its time runs at its start (on the services' own
  /// threads), and what that work hands to the main thread is delivered in it.
  void DeliverHandOver() { h.Step(); }
  /// Runs a frame, in which the phone's UI thread runs what was posted to it and what it hands
  /// to the main thread (a dialog to show) is applied.
  void SettleUiThread() { h.Step(); }

  GameHarness h;
};

}  // namespace game::test
