/*
 * Takes AdManager through the life of a rewarded advertisement: a preparation is requested, its
 * answer is handed over to the main thread, a press shows what was loaded, and the close runs the
 * reward handlers before requesting the next one. Settings under "adivery." steer the simulated
 * SDK, whose request list, listener count and showing state are read back along with the log. The
 * request list and the log keep growing during a test, so later steps compare against an earlier
 * count or wait for a second line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/ui.h"
#include "game/services/ad_manager.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;

// Also searched for as a substring of the visible overlay texts, so it must not occur in any
// ordinary wording there.
constexpr const char* kPlacement = "placement-under-test";

class AdManagerTest : public ServicesTest {
 protected:
  AdManagerTest() {
    Set("adivery.placement_id", kPlacement);
    Set("adivery.app_id", "app-under-test");
    // Five frames of 0.02 s, so an advertisement runs out within a few steps.
    Set("adivery.ad_seconds", 0.1);
  }

  // Dereferences Instance unchecked: call it only once a manager has been created and while its
  // object lives.
  static AdManager& Manager() { return *AdManager::Instance; }
  // Running total of preparations, including the one made on creation; a press that finds nothing
  // ready adds another.
  static int Requests() { return static_cast<int>(sdk::Adivery::PrepareRequests().size()); }

  /// Creates the manager and lets its first preparation load.
  void CreateLoaded() {
    AdManager::CreateIfMissing();
    DeliverHandOver();
    // A failed ASSERT leaves only this helper, not the calling test, which would carry on with no
    // advertisement loaded.
    ASSERT_TRUE(Manager().IsAdReady());
  }

  /// Runs frames until the advertisement overlay has closed and its notification arrived.
  void WatchToTheEnd() {
    // An advertisement must already be on screen. The log search covers the whole test, so this
    // wait suits a first close only; after that the old line would satisfy it at once.
    ASSERT_TRUE(sdk::Adivery::IsShowing());
    ASSERT_TRUE(h.StepUntil([this] { return h.Log().Has(LogLevel::Info, "Ad Closed"); }));
  }

  // Passed as the sender when a test calls the manager's SDK callbacks directly.
  sdk::AdiveryListener caller;
};

TEST_F(AdManagerTest, CreationSetsUpTheSdkOnceAndRaisesOnReadyOnce) {
  int raised = 0;
  // OnReady is static, so a handler can be added before any manager exists and catches the event
  // raised during creation.
  ActionToken token = AdManager::OnReady.Add([&] { ++raised; });
  AdManager::CreateIfMissing();
  ASSERT_TRUE(AdManager::Instance);
  engine::GameObject* object = Manager().gameObject();
  EXPECT_EQ(object->name(), "AdManager");
  EXPECT_TRUE(object->IsPersistent());
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Adivery INIT"), 1);
  EXPECT_EQ(sdk::Adivery::ConfiguredAppId(), "app-under-test");
  EXPECT_EQ(sdk::Adivery::ListenerCount(), 1);
  EXPECT_EQ(sdk::Adivery::PrepareRequests(), std::vector<std::string>{kPlacement});
  EXPECT_EQ(raised, 1);

  // Neither the guard path nor a second component placed by hand sets anything up again.
  AdManager::CreateIfMissing();
  engine::GameObject* second = engine::GameObject::Create("Second");
  second->AddComponent<AdManager>();
  // One frame for the duplicate to notice the existing instance and for the destruction of its
  // object to finish.
  h.Step();
  EXPECT_EQ(AdManager::Instance.Get()->gameObject(), object);
  EXPECT_EQ(engine::GameObject::Find("Second"), nullptr) << "the duplicate destroys its own object";
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Adivery INIT"), 1);
  EXPECT_EQ(sdk::Adivery::ListenerCount(), 1);
  EXPECT_EQ(raised, 1);
  // The static event outlives this test, and the handler refers to a local variable.
  AdManager::OnReady.Remove(token);
}

TEST_F(AdManagerTest, ManagerSurvivesSceneChangesAndItsDestroyedObjectCountsAsUnset) {
  AdManager::CreateIfMissing();
  ASSERT_TRUE(h.LoadScene("Splash"));
  // The frame after the load lets the scene change settle; the persistent object must still be
  // there afterwards.
  h.Step();
  ASSERT_TRUE(AdManager::Instance);
  engine::Destroy(Manager().gameObject());
  h.Step();
  EXPECT_FALSE(AdManager::Instance);
}

TEST_F(AdManagerTest, PressBeforeAnyLoadOnlyRequestsAndTheNextPressAfterLoadingShows) {
  // The load's answer waits in the main-thread queue until the next frame.
  AdManager::CreateIfMissing();
  Manager().ShowRewardedAd();
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "SHOW CALLED"), 1);
  // One request from the creation and one from the press, which found nothing loaded yet.
  EXPECT_EQ(Requests(), 2);
  EXPECT_FALSE(sdk::Adivery::IsShowing());

  DeliverHandOver();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, std::string("Ad Loaded: ") + kPlacement));
  Manager().ShowRewardedAd();
  EXPECT_TRUE(sdk::Adivery::IsShowing());
  // Showing uses the loaded advertisement up: the ready state and the cached id are cleared while
  // it is still on screen.
  EXPECT_FALSE(Manager().IsAdReady());
  EXPECT_EQ(Manager().CachedAdId(), "");
}

// The first show has already cleared the ready state, so the second press takes the same path as a
// press before any load. "SHOW CALLED" counts presses, not advertisements shown.
TEST_F(AdManagerTest, SecondPressWhileTheFirstAdShowsOnlyRequestsAnother) {
  CreateLoaded();
  Manager().ShowRewardedAd();
  int before = Requests();
  Manager().ShowRewardedAd();
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "SHOW CALLED"), 2);
}

struct CloseCase {
  const char* name;
  bool watchedToTheEnd;  // headless outcome of the countdown
  int handlers;
  // 1 or 0; multiplied by the number of handlers it gives the length of the expected call list.
  int expectedCallsEach;
};

class AdCloseTest : public AdManagerTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AdCloseTest, RewardReachesEveryHandlerInOrderOnlyWhenEarnedAndTheNextAdIsRequested) {
  const CloseCase& c = GetParam();
  Set("adivery.headless_rewarded", c.watchedToTheEnd);
  CreateLoaded();
  std::vector<int> calls;
  // The index is captured by value, so each handler records its own position and the list shows
  // the calling order.
  for (int i = 0; i < c.handlers; ++i) Manager().OnRewardEarned.Add([&calls, i] { calls.push_back(i); });
  Manager().ShowRewardedAd();
  // Counted after the show, so the one extra request can only come from the close.
  int before = Requests();
  WatchToTheEnd();
  std::vector<int> expected;
  // Two handlers called once each give {0, 1}; a skipped advertisement gives 1 * 0 and an empty
  // list.
  for (int i = 0; i < c.handlers * c.expectedCallsEach; ++i) expected.push_back(i);
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(Requests(), before + 1) << "every close requests the next advertisement";
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AdCloseTest,
                         ::testing::Values(CloseCase{"EarnedTwoHandlers", true, 2, 1},
                                           CloseCase{"EarnedNoHandler", true, 0, 0},
                                           CloseCase{"SkippedOneHandler", false, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Headless, whatever the countdown setting: none, below zero, absurdly long or not a number.
class AdLengthTest : public AdManagerTest, public ::testing::WithParamInterface<double> {};

// The limit of 6100 frames is 122 s, slightly over two minutes, so the 1e30 case passes only if
// the countdown is capped.
TEST_P(AdLengthTest, TheAdvertisementEndsAndRewardsOnce) {
  Set("adivery.ad_seconds", GetParam());
  CreateLoaded();
  int calls = 0;
  Manager().OnRewardEarned.Add([&calls] { ++calls; });
  Manager().ShowRewardedAd();
  ASSERT_TRUE(sdk::Adivery::IsShowing());
  // At most two minutes of 0.02 s frames.
  ASSERT_TRUE(h.StepUntil([this] { return h.Log().Has(LogLevel::Info, "Ad Closed"); }, 6100));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(sdk::Adivery::IsShowing());
}

// Test names may not contain signs or dots, so they come from the position. The array must keep
// the order and length of the values in the instantiation below.
std::string LengthName(const ::testing::TestParamInfo<double>& info) {
  static const char* const names[] = {"Zero", "Negative", "Huge", "NotANumber"};
  return names[info.index];
}

// NaN compares false with every number, so a limit built from plain comparisons can let it
// through; it needs its own case.
INSTANTIATE_TEST_SUITE_P(Lengths, AdLengthTest, ::testing::Values(0.0, -3.0, 1e30, std::nan("")), LengthName);

TEST_F(AdManagerTest, OverlayClosedEarlyByThePlayerEarnsNothing) {
  Set("headless", false);
  CreateLoaded();
  int calls = 0;
  Manager().OnRewardEarned.Add([&] { ++calls; });
  Manager().ShowRewardedAd();
  // A single frame is 0.02 s of the 0.1 s countdown: the overlay is up, but the click still comes
  // early.
  h.Step();
  h.Click("AdiveryClose");
  ASSERT_TRUE(h.StepUntil([this] { return h.Log().Has(LogLevel::Info, "Ad Closed"); }));
  EXPECT_EQ(calls, 0);

  // Watched to the end, the same button closes it with the reward.
  DeliverHandOver();
  Manager().ShowRewardedAd();
  // Twice the countdown, so the advertisement counts as watched before the button is pressed.
  h.StepSeconds(0.2);
  ASSERT_TRUE(sdk::Adivery::IsShowing()) << "without the headless flag nobody closes it";
  h.Click("AdiveryClose");
  // The line from the first close is still in the log, hence the wait for a second one.
  ASSERT_TRUE(h.StepUntil([this] { return h.Log().Count(LogLevel::Info, "Ad Closed") == 2; }));
  EXPECT_EQ(calls, 1);
}

TEST_F(AdManagerTest, TheOverlayShowsAnAdvertAndNoPlacementId) {
  Set("headless", false);
  CreateLoaded();
  Manager().ShowRewardedAd();
  h.Step();
  ASSERT_TRUE(sdk::Adivery::IsShowing());
  std::vector<std::string> shown;
  // Collects the texts of active objects only, as hidden ones are not seen by the player. The
  // wording is then matched whole, the placement id as a substring.
  for (engine::GameObject* o : engine::Engine::Current().Objects())
    if (auto* text = o->GetComponent<engine::Text>(); text && o->activeInHierarchy()) shown.push_back(text->text());
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Ad"), shown.end()) << "marked as an advertisement";
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Install"), shown.end());
  for (const std::string& t : shown) EXPECT_EQ(t.find(kPlacement), std::string::npos) << t;
}

TEST_F(AdManagerTest, HandlerRemovedBeforeTheCloseIsNotCalled) {
  CreateLoaded();
  int kept = 0, removed = 0;
  Manager().OnRewardEarned.Add([&] { ++kept; });
  ActionToken token = Manager().OnRewardEarned.Add([&] { ++removed; });
  Manager().ShowRewardedAd();
  // Removed while the advertisement is showing: the handlers that count are those registered at
  // the close, not at the show.
  Manager().OnRewardEarned.Remove(token);
  WatchToTheEnd();
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(removed, 0);
}

// The next request comes after the handlers, so an exception from one of them skips both the later
// handlers and the request. Nothing is then loading until the player presses again.
TEST_F(AdManagerTest, ThrowingRewardHandlerStopsTheLaterOnesAndTheNextRequest) {
  CreateLoaded();
  int later = 0;
  Manager().OnRewardEarned.Add([] { throw std::runtime_error("refill failed"); });
  Manager().OnRewardEarned.Add([&] { ++later; });
  Manager().ShowRewardedAd();
  int before = Requests();
  WatchToTheEnd();
  EXPECT_EQ(later, 0);
  EXPECT_EQ(Requests(), before);
  EXPECT_TRUE(h.Log().Contains("refill failed"));
  Manager().ShowRewardedAd();
  EXPECT_EQ(Requests(), before + 1) << "the next press finds nothing ready and requests";
}

TEST_F(AdManagerTest, ErrorForgetsTheLoadedAdAndRequestsNothingUntilThePress) {
  CreateLoaded();
  int before = Requests();
  // Calls the callback directly, after a successful load, to reach the case of an error that
  // arrives while an advertisement is ready.
  Manager().OnError(caller, {kPlacement, "network error"});
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Ad Error: network error"));
  EXPECT_FALSE(Manager().IsAdReady());
  EXPECT_EQ(Requests(), before);
  Manager().ShowRewardedAd();
  EXPECT_FALSE(sdk::Adivery::IsShowing());
  EXPECT_EQ(Requests(), before + 1);
}

// Unlike the direct call above, the error here travels through the SDK's own answer to the
// preparation.
TEST_F(AdManagerTest, NoFillFromTheNetworkArrivesAsAnError) {
  Set("adivery.fill", "no fill");
  AdManager::CreateIfMissing();
  DeliverHandOver();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Ad Error: no fill"));
  EXPECT_FALSE(Manager().IsAdReady());
}

TEST_F(AdManagerTest, ShowsThePlacementTheLastLoadReportedEvenWhenItDiffers) {
  AdManager::CreateIfMissing();
  DeliverHandOver();
  auto probe = std::make_shared<sdk::AdiveryListener>();
  std::string shownFor;
  // A second listener beside the manager's records which placement the SDK was asked to show,
  // since its error names it.
  probe->AddError([&](sdk::AdiveryListener&, const sdk::AdiveryError& e) { shownFor = e.placementId; });
  sdk::Adivery::AddListener(probe);

  // Makes the manager cache an id that the SDK never prepared, so the show has to fail under that
  // id and not under the configured one.
  Manager().OnRewardedLoaded(caller, "other-placement");
  EXPECT_EQ(Manager().CachedAdId(), "other-placement");
  Manager().ShowRewardedAd();
  // The network has nothing loaded for that placement and says so, naming it.
  DeliverHandOver();
  EXPECT_EQ(shownFor, "other-placement");
}

}  // namespace
}  // namespace game::test
