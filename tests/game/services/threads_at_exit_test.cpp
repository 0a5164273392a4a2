// Every thread the SDK stand-ins start ends with the engine: Engine::Shutdown stops and joins
// them before the dispatcher, the log and the settings they use go with the static destructors.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/settings.h"
#include "sdk/admob/mobile_ads.h"
#include "sdk/adivery/adivery.h"
#include "sdk/analytics/analytics.h"
#include "sdk/phone/ui_thread.h"

namespace {

int ThreadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

TEST(ThreadsAtExit, EngineShutdownJoinsEveryThreadTheSdksStarted) {
  engine::Settings& settings = engine::Settings::Current();
  // Work still pending at the end: each thread is waiting, none has finished by itself.
  for (const char* key : {"adivery.load_delay", "analytics.check_delay", "admob.init_delay"}) settings.Set(key, 60);
  // A sanitizer starts a thread of its own with the process's first one: let it come first.
  std::thread([] {}).join();
  int before = ThreadsOfThisProcess();
  {
    engine::Engine engine;
    sdk::Adivery::Configure("threads-at-exit");
    sdk::Adivery::PrepareRewardedAd("placement");
    sdk::UiThread::Post([] {});
    sdk::Analytics::CheckAndFixDependenciesAsync();
    sdk::MobileAds::Initialize([](sdk::InitializationStatus) {});
    EXPECT_GE(ThreadsOfThisProcess(), before + 4);

    engine.Shutdown();
    EXPECT_LE(ThreadsOfThisProcess(), before) << "a thread outlived the engine";
  }
  for (const char* key : {"adivery.load_delay", "analytics.check_delay", "admob.init_delay"})
    settings.Set(key, nullptr);
}

}  // namespace
