/*
 * Checks how IAPManager initialises, buys and grants lives against a purchasing layer whose
 * answers are set through the iap settings. Most tests create the manager, step until it logs the
 * outcome of its initialisation, then either call ProcessPurchase directly or start a buy and
 * deliver its result with DeliverHandOver. Lives are read back from the save file through a
 * separate store, and events from the analytics log. Analytics is off unless a test calls
 * MakeAnalyticsReady, which has to happen before the purchase whose event is expected.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/persistent_store.h"
#include "engine/platform/player_prefs.h"
#include "game/services/firebase_init.h"
#include "game/services/iap_manager.h"
#include "sdk/purchasing/purchasing.h"
#include "tests/game/services/services_fixture.h"

namespace game::test {
namespace {

using engine::LogLevel;
using sdk::purchasing::Product;
using sdk::purchasing::ProductType;

class IapTest : public ServicesTest {
 protected:
  // Without a delay the layer answers within the frames CreateInitialised steps; tests that need
  // an unanswered layer override this before they create the manager.
  IapTest() : ServicesTest(StoreOnDisk()) { Set("iap.delay", 0); }

  /// Creates the manager as its start-up hook does and lets the layer answer its initialisation.
  IAPManager& CreateInitialised() {
    engine::GameObject::Create("IAPManager")->AddComponent<IAPManager>();
    // The cut-off text matches both "IAP Initialized Successfully" and "IAP Initialization Failed:
    // ...", so this returns after either outcome and the test has to check which one it got. The
    // whole log is searched, so a second call in one test would be satisfied by the first
    // manager's line.
    EXPECT_TRUE(h.StepUntil([this] { return h.Log().Contains("IAP Initializ"); }));
    return *IAPManager::Instance;
  }
  // A new store opened on the file sees what was really saved and not a value still held in
  // memory. An absent key gives nullopt, which keeps "never written" apart from a saved 0.
  std::optional<int> SavedLives() {
    engine::PersistentStore fresh;
    EXPECT_TRUE(fresh.Open(h.DataDir() / "saves.db"));
    if (!fresh.HasKey("Lives")) return std::nullopt;
    return fresh.GetInt("Lives");
  }
  static std::vector<std::string> Sent() {
    std::vector<std::string> names;
    std::ifstream in(sdk::Analytics::EventLogPath());
    for (std::string line; std::getline(in, line);) names.push_back(nlohmann::json::parse(line).at("name"));
    return names;
  }
  void MakeAnalyticsReady() {
    engine::GameObject::Create("FirebaseInit")->AddComponent<FirebaseInit>();
    ASSERT_TRUE(h.StepUntil(AnalyticsIdle, 10));
  }
};

struct ProcessCase {
  const char* productId;
  std::optional<int> livesBefore;
  std::optional<int> livesAfter;
  const char* addedLine;  // nullptr: no lives added
};

class ProcessPurchaseTest : public IapTest, public ::testing::WithParamInterface<ProcessCase> {};

TEST_P(ProcessPurchaseTest, AddsThisPathsAmountsSendsTheIdAndCompletes) {
  const ProcessCase& c = GetParam();
  if (c.livesBefore) engine::PlayerPrefs::SetInt("Lives", *c.livesBefore);
  // Without this the gate in FirebaseInit would drop the event that is counted at the end.
  MakeAnalyticsReady();
  IAPManager& iap = CreateInitialised();
  std::vector<std::string> raised;
  // OnPurchaseSuccess is static and outlives the test, while the callback refers to a local
  // vector, so it has to be unsubscribed before the test ends.
  ActionToken token = IAPManager::OnPurchaseSuccess.Subscribe([&](const std::string& id) { raised.push_back(id); });
  // Calling the manager directly goes round the layer's catalogue, so an id that matches no
  // product can be tried too.
  auto answer = iap.ProcessPurchase({std::make_shared<Product>(sdk::purchasing::ProductDefinition{c.productId, ProductType::Consumable}, true)});
  IAPManager::OnPurchaseSuccess.Unsubscribe(token);
  EXPECT_EQ(answer, sdk::purchasing::PurchaseProcessingResult::Complete);
  EXPECT_EQ(SavedLives(), c.livesAfter);
  if (c.addedLine) {
    EXPECT_TRUE(h.Log().Has(LogLevel::Info, c.addedLine));
  } else {
    EXPECT_FALSE(h.Log().Contains("Added "));
  }
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, std::string("Purchase Success: ") + c.productId));
  EXPECT_EQ(raised, std::vector<std::string>{c.productId});
  std::vector<std::string> sent = Sent();
  // The log also holds the events of the analytics start, so the id is counted instead of
  // comparing the whole list.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), c.productId), 1);
}

// Each known id adds twice the number it carries: p1_25_lives takes 3 to 53 and p3_100_lives takes
// -2 to 198, while a missing counter starts from 0. The upper-case id shows that matching is
// case-sensitive: 5 stays 5, yet the purchase still completes, raises its event and is sent to
// analytics.
INSTANTIATE_TEST_SUITE_P(Amounts, ProcessPurchaseTest,
                         ::testing::Values(ProcessCase{"p2_50_lives", std::nullopt, 100, "Added 100 lives. Total: 100"},
                                           ProcessCase{"p1_25_lives", 3, 53, "Added 50 lives. Total: 53"},
                                           ProcessCase{"p3_100_lives", -2, 198, "Added 200 lives. Total: 198"},
                                           ProcessCase{"P1_25_LIVES", 5, 5, nullptr}),
                         [](const auto& info) { return std::string(info.param.productId); });

TEST_F(IapTest, LivesAddedToACounterNearTheTopStopAtTheTop) {
  // There is room for 10 more lives and the purchase adds 50, so a plain addition would overflow
  // the int.
  engine::PlayerPrefs::SetInt("Lives", std::numeric_limits<int>::max() - 10);
  MakeAnalyticsReady();
  IAPManager& iap = CreateInitialised();
  iap.ProcessPurchase({std::make_shared<Product>(sdk::purchasing::ProductDefinition{"p1_25_lives", ProductType::Consumable}, true)});
  EXPECT_EQ(SavedLives(), std::numeric_limits<int>::max());
}

TEST_F(IapTest, ABuyThroughTheLayerIsProcessedWhileAnalyticsIsNotReady) {
  IAPManager& iap = CreateInitialised();
  // CreateInitialised also returns after a failed initialisation, so success is checked separately
  // before buying.
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "IAP Initialized Successfully"));
  iap.Buy50Lives();
  DeliverHandOver();
  EXPECT_EQ(sdk::purchasing::UnityPurchasing::PurchasesStarted(), std::vector<std::string>{"p2_50_lives"});
  EXPECT_EQ(SavedLives(), 100);
  EXPECT_TRUE(Sent().empty()) << "only the analytics event is lost";
}

TEST_F(IapTest, BuyingBeforeTheLayerAnsweredBuysNothing) {
  Set("iap.delay", 60);
  // CreateInitialised would wait here for an outcome line that the long delay holds back, so the
  // manager is created by hand and given a single frame.
  engine::GameObject::Create("IAPManager")->AddComponent<IAPManager>();
  h.Step();
  IAPManager::Instance->Buy50Lives();
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "IAP is not initialized."));
  EXPECT_TRUE(sdk::purchasing::UnityPurchasing::PurchasesStarted().empty());
}

TEST_F(IapTest, AFailedInitialisationLogsItsReasonOnceAndLeavesTheBuysOff) {
  Set("iap.init_failure", "AppNotKnown");
  IAPManager& iap = CreateInitialised();
  // The count has to come before the buy, which logs an error line of its own.
  EXPECT_EQ(h.Log().CountLevel(LogLevel::Error), 1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "IAP Initialization Failed: AppNotKnown"));
  iap.Buy25Lives();
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "IAP is not initialized."));
}

// One id is in the catalogue but marked unavailable, the other is not known at all. Both end in
// the same error line, and neither reaches the layer as a started purchase.
TEST_F(IapTest, AnUnavailableProductIsNotBought) {
  Set("iap.unavailable", "p3_100_lives");
  IAPManager& iap = CreateInitialised();
  iap.Buy100Lives();
  iap.BuyProduct("p4_unknown");
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Product not found or unavailable: p3_100_lives"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Product not found or unavailable: p4_unknown"));
  EXPECT_TRUE(sdk::purchasing::UnityPurchasing::PurchasesStarted().empty());
}

TEST_F(IapTest, AFailedPurchaseNamesItsReasonRaisesTheFailureAndAddsNothing) {
  Set("iap.purchase_outcome", "UserCancelled");
  IAPManager& iap = CreateInitialised();
  std::vector<std::string> failed;
  ActionToken token = IAPManager::OnPurchaseFailed.Subscribe([&](const std::string& id) { failed.push_back(id); });
  iap.Buy25Lives();
  DeliverHandOver();
  IAPManager::OnPurchaseFailed.Unsubscribe(token);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "Purchase Failed: p1_25_lives | UserCancelled"));
  EXPECT_EQ(failed, std::vector<std::string>{"p1_25_lives"});
  // nullopt means the key was never written; a failed purchase that saved an unchanged counter
  // would show up here as 0.
  EXPECT_EQ(SavedLives(), std::nullopt);
}

TEST_F(IapTest, ASecondManagerRemovesItsOwnObjectAndTheFirstKeepsServing) {
  IAPManager& first = CreateInitialised();
  // The Ref turns false once its object is destroyed, where a raw pointer would be left dangling.
  engine::Ref<engine::GameObject> second(engine::GameObject::Create("IAPManager"));
  second->AddComponent<IAPManager>();
  h.Step(2);
  EXPECT_EQ(IAPManager::Instance.Get(), &first);
  EXPECT_FALSE(second) << "the later one removed its own object";
  first.Buy100Lives();
  DeliverHandOver();
  // 200 is the amount of a single purchase, so it was processed once although two managers had
  // been created.
  EXPECT_EQ(SavedLives(), 200);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "IAP Initialized Successfully"), 1) << "the second never initialised";
}

}  // namespace
}  // namespace game::test
