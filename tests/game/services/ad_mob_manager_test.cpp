/*
 * Exercises AdMobManager against the simulated mobile ads SDK. Creation initialises the SDK, its
 * answer starts the first load, and a show uses the loaded advertisement, requests the next at
 * once and later runs the action passed to it if the reward was earned. A failed load or a refused
 * show starts no new load, which the tests verify by counting load requests. Answers need frames
 * or explicit hand-overs to arrive, so the order of steps matters throughout.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "game/core/single_instance.h"
#include "game/services/ad_mob_manager.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;

class AdMobManagerTest : public ServicesTest {
 protected:
  AdMobManagerTest() {
    Set("admob.ad_seconds", 0.1);
    Set("admob.rewarded_ad_unit_id", "unit-under-test");
  }

  // Valid only after a manager has been created, as Instance is dereferenced unchecked.
  static AdMobManager& Manager() { return *AdMobManager::Instance; }
  // Counts requests sent, whether or not they were answered with an advertisement.
  static int Loads() { return static_cast<int>(sdk::MobileAds::LoadRequests().size()); }
  int NotReady() { return h.Log().Count(LogLevel::Info, "Ad not ready"); }

  /// Creates the manager and delivers the SDK's initialisation and first load answer.
  void CreateAndLoad() {
    CreateIfMissing(AdMobManager::Instance, "AdMobManager");
    // The load starts only when the initialisation has been answered, so its own answer cannot be
    // part of this first hand-over and needs the second.
    DeliverHandOver();
    DeliverHandOver();
  }

  void Show(int& rewards) {
    // The counter is captured by reference and must outlive the advertisement.
    Manager().ShowRewardedAd([&rewards] { ++rewards; });
  }
};

TEST_F(AdMobManagerTest, InitialisesOnceThenKeepsAnAdvertisementLoaded) {
  // The SDK answers on the run's clock: with 0.02 s frames, 0.5 s is frame 25 and the load that
  // the initialisation starts answers 1 s later, at frame 75.
  Set("admob.init_delay", 0.5);
  Set("admob.load_delay", 1);
  CreateIfMissing(AdMobManager::Instance, "AdMobManager");
  // The second call finds the instance and creates nothing, so the initialisation count below
  // stays at 1.
  CreateIfMissing(AdMobManager::Instance, "AdMobManager");
  ASSERT_TRUE(AdMobManager::Instance);
  EXPECT_EQ(Manager().gameObject()->name(), "AdMobManager");
  EXPECT_TRUE(Manager().gameObject()->IsPersistent());
  EXPECT_EQ(sdk::MobileAds::InitializeCount(), 1);
  // A second manager placed by hand removes itself and initialises nothing.
  engine::GameObject::Create("Extra")->AddComponent<AdMobManager>();
  h.Step();
  EXPECT_EQ(engine::GameObject::Find("Extra"), nullptr);
  EXPECT_EQ(sdk::MobileAds::InitializeCount(), 1);

  // With the single step above this reaches frame 24, one short of the initialisation answer at
  // frame 25.
  h.Step(23);
  EXPECT_FALSE(h.Log().Has(LogLevel::Info, "AdMob Initialized"));
  h.Step();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "AdMob Initialized"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Loading rewarded ad..."));
  EXPECT_EQ(sdk::MobileAds::LoadRequests(), std::vector<std::string>{"unit-under-test"});
  // Reaches frame 74; the load began at frame 25 and 1 s is 50 frames, so its answer is due at 75.
  h.Step(49);
  EXPECT_FALSE(Manager().HasAd());
  h.Step();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "✅ Rewarded Loaded Successfully"));
  EXPECT_TRUE(Manager().HasAd());
}

TEST_F(AdMobManagerTest, ShowBeforeTheFirstLoadOnlyLogs) {
  CreateIfMissing(AdMobManager::Instance, "AdMobManager");
  int rewards = 0;
  Show(rewards);
  EXPECT_EQ(NotReady(), 1);
  // No frame has run, so even the first load, which waits for the initialisation answer, has not
  // been requested.
  EXPECT_EQ(Loads(), 0) << "a refused show requests nothing";
  EXPECT_FALSE(sdk::MobileAds::IsShowing());
}

struct FailedLoad {
  const char* name;
  const char* fill;
  // The exact error line expected in the log for this answer.
  const char* line;
};

class AdMobFailedLoadTest : public AdMobManagerTest, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(AdMobFailedLoadTest, LeavesNoAdvertisementAndIsNeverRetried) {
  Set("admob.fill", GetParam().fill);
  CreateAndLoad();
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, GetParam().line));
  EXPECT_FALSE(Manager().HasAd());
  int rewards = 0;
  // From here a load would succeed, so a retry could not go unnoticed: the three shows must still
  // be refused and the request count stay at 1.
  Set("admob.fill", "fill");
  for (int i = 0; i < 3; ++i) Show(rewards);
  h.Step(10);
  EXPECT_EQ(NotReady(), 3);
  EXPECT_EQ(Loads(), 1);
  EXPECT_EQ(rewards, 0);
}

// The second case reports neither an advertisement nor an error, and the manager must treat that
// as a failed load too.
INSTANTIATE_TEST_SUITE_P(Answers, AdMobFailedLoadTest,
                         ::testing::Values(FailedLoad{"Error", "no fill", "❌ Rewarded Load Error: no fill"},
                                           FailedLoad{"Neither", "null", "❌ Rewarded ad is NULL (no error)"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdMobManagerTest, ShowRequestsTheNextLoadAtOnceAndRewardsOnTheMainThread) {
  CreateAndLoad();
  int rewards = 0;
  // A default thread id matches no running thread, so the comparison at the end fails if the
  // action never ran.
  std::thread::id rewardThread;
  Manager().ShowRewardedAd([&] {
    ++rewards;
    rewardThread = std::this_thread::get_id();
  });
  EXPECT_TRUE(sdk::MobileAds::IsShowing());
  EXPECT_EQ(Loads(), 2) << "the next load goes out before the advertisement closes";
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Loading rewarded ad..."), 2);
  // The countdown runs out; the SDK reports the reward on its own thread, handed over when it
  // comes (frames alone may outrun the thread).
  ASSERT_TRUE(h.StepUntil([] { return !sdk::MobileAds::IsShowing(); }, 200));
  // Stops at the first reward; a few rounds allow for an SDK thread that reports slightly after
  // the overlay has gone.
  for (int i = 0; i < 3 && rewards == 0; ++i) DeliverHandOver();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rewardThread, std::this_thread::get_id());
}

TEST_F(AdMobManagerTest, SecondShowBeforeTheNextLoadTestsTheAdvertisementAlreadyShown) {
  CreateAndLoad();
  // Set after the first load has arrived, so only the load requested by the first show is held
  // back.
  Set("admob.load_delay", 60);  // the next advertisement does not come during this test
  int rewards = 0;
  Show(rewards);
  Show(rewards);
  EXPECT_EQ(NotReady(), 1);
  // The initial load and the one from the first show; the refused second show adds none.
  EXPECT_EQ(Loads(), 2);
}

TEST_F(AdMobManagerTest, AdvertisementClosedEarlyEarnsNothing) {
  // 30 s is 1500 frames, so the click below comes long before the countdown ends.
  Set("admob.ad_seconds", 30);
  CreateAndLoad();
  int rewards = 0;
  Show(rewards);
  h.Click("AdMobClose");
  // Gives a reward time to arrive, so that zero means it was not earned and not merely late.
  h.Step(5);
  EXPECT_FALSE(sdk::MobileAds::IsShowing());
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "[admob] ad closed, not rewarded"));
  EXPECT_EQ(rewards, 0);
}

// A null action is a valid argument. The wait for a rewarded close, and the frames after it,
// ensure that the point where an action would run has passed before the log is checked for errors.
TEST_F(AdMobManagerTest, ShowWithoutAnActionShowsAndRunsNothing) {
  CreateAndLoad();
  Manager().ShowRewardedAd(nullptr);
  EXPECT_TRUE(sdk::MobileAds::IsShowing());
  ASSERT_TRUE(h.StepUntil([&] { return h.Log().Has(LogLevel::Info, "[admob] ad closed, rewarded"); }, 200));
  h.Step(5);
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 0);
}

}  // namespace
}  // namespace game::test
