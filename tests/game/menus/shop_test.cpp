/*
 * Tests buying packs of lives in the main menu against a simulated store, from the tap to the
 * saved counter. A case sets up the store and the saves, opens the menu, waits until its store
 * start has dealt with purchases left over from before, and then buys through the menu's own
 * coroutine or buttons. Results are read from the log, from the store's list of owned purchases
 * and from the save file as a newly opened store sees it. Much of it concerns purchases cut short
 * between paying, consuming and saving, whose lives must be added once and not twice.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/persistent_store.h"
#include "engine/platform/player_prefs.h"
#include "game/menus/main_menu.h"
#include "tests/game/services/bazaar_fixture.h"

namespace game::test {
namespace {

using engine::GameObject;
using engine::LogLevel;

// A second tap, a tap while the store is busy and a tap just after a resume all log this same
// line, so cases count it to tell how many taps were refused.
constexpr const char* kBlocked = "BLOCKED PURCHASE (duplicate/resume)";

class ShopTest : public BazaarTest {
 protected:
  /// Loads the menu and waits until its store start has finished with the leftovers.
  void Open() {
    // Counted before loading, since the log keeps the lines of earlier starts; a case that opens
    // the menu twice would otherwise take the first start's line for the second's.
    int starts = h.Log().Count(LogLevel::Info, "after init");
    ASSERT_TRUE(h.LoadScene("MainMenu"));
    h.Step();
    AwaitStoreStart(starts);
  }
  /// Waits for the store start after `startsBefore` earlier ones, and for all it hands over.
  void AwaitStoreStart(int startsBefore) {
    StepUntilDone([&] { return h.Log().Count(LogLevel::Info, "after init") > startsBefore; });
    // The log line only marks the end of the connection, and leftovers are handled after it. The
    // store's idleness is tested before the dispatcher's queue: the other way round, a callback
    // posted between the two tests would go unnoticed.
    StepUntilDone([] {
      return sdk::bazaar::StoreApp::WaitIdle(0) && engine::MainThreadDispatcher::Instance().Empty();
    });
    h.Step();
  }
  static MainMenu& Menu() { return *GameObject::Find("MainMenu")->GetComponent<MainMenu>(); }
  static GameObject* PurchasePanel() {
    return GameObject::Find("Canvas")->transform()->Find("PurchasePanel")->gameObject();
  }
  /// The saved counter as a fresh store reads it from the file.
  std::optional<int> SavedLives() {
    engine::PersistentStore fresh;
    EXPECT_TRUE(fresh.Open(h.DataDir() / "saves.db"));
    // A counter that was never written is told apart from a saved 0, so cases can check that a
    // refused purchase left the save untouched.
    if (!fresh.HasKey("Lives")) return std::nullopt;
    return fresh.GetInt("Lives");
  }
  // Gives "(none)" for a key that is absent, which cases use to check that a record was removed.
  std::string SavedText(const char* key) {
    engine::PersistentStore fresh;
    EXPECT_TRUE(fresh.Open(h.DataDir() / "saves.db"));
    return fresh.GetString(key, "(none)");
  }
  /// The purchase token of the last purchase the store's ledger lists as owned.
  static std::string LastOwnedToken() {
    std::ifstream in(sdk::bazaar::StoreApp::LedgerPath());
    nlohmann::json ledger = nlohmann::json::parse(in);
    // The ledger keeps the purchase as JSON text inside a JSON string, so it has to be parsed a
    // second time.
    return nlohmann::json::parse(ledger.at("purchases").back().at("originalJson").get<std::string>()).at("purchaseToken");
  }
  /// Leaves a pack owned from an earlier run, loads the menu with a store start whose connection
  /// takes long enough for a purchase's wait to end first, and starts that purchase; its
  /// reconnection takes `reconnectSeconds`.
  engine::Task<void> PurchaseWhileTheStoreStartConnects(double reconnectSeconds) {
    BuyAndKeep("p1_25_lives");
    Set("bazaar.delay", 1.5);
    EXPECT_TRUE(h.LoadScene("MainMenu"));
    h.Step();
    // Changed only after the frame that begins the menu's own connection, so that the 1.5 s delay
    // is meant for that one and the new delay for the purchase's reconnection.
    Set("bazaar.delay", reconnectSeconds);
    return Menu().PurchaseAsync("p3_100_lives");
  }
  // Returns once the purchase has ended, whether it was paid, failed or refused.
  void Buy(const std::string& productId) {
    auto task = Menu().PurchaseAsync(productId);
    Await(task);
  }
};

// Without a saved counter the player starts from 50 lives, so 25 more give 75. With a saved 3, a
// pack of 50 gives 53.
struct PackCase {
  const char* productId;
  std::optional<int> livesBefore;
  int livesAfter;
};

class PackTest : public ShopTest, public ::testing::WithParamInterface<PackCase> {};

// The unknown product goes through the same checks as the real packs: it is consumed, logged as a
// success and shows the panel, but adds nothing, so 7 stays 7.
TEST_P(PackTest, APaidPackIsConsumedAddsItsLivesAndShowsThePurchasePanel) {
  const PackCase& c = GetParam();
  if (c.livesBefore) engine::PlayerPrefs::SetInt("Lives", *c.livesBefore);
  Open();
  Buy(c.productId);
  EXPECT_EQ(SavedLives(), c.livesAfter);
  EXPECT_TRUE(Owned().empty()) << "consumed at the store";
  EXPECT_TRUE(PurchasePanel()->activeSelf());
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "PURCHASE SUCCESS"), 1);
  EXPECT_FALSE(h.Log().Contains("REINIT")) << "the store start connected already";
}

// Adding 100 to the largest int would overflow, so the sum has to stop at the maximum instead of
// wrapping to a negative count.
TEST_F(ShopTest, APackBoughtWithTheCounterAtTheTopLeavesItThere) {
  engine::PlayerPrefs::SetInt("Lives", std::numeric_limits<int>::max());
  Open();
  Buy("p3_100_lives");
  EXPECT_EQ(SavedLives(), std::numeric_limits<int>::max());
}

INSTANTIATE_TEST_SUITE_P(Packs, PackTest,
                         ::testing::Values(PackCase{"p1_25_lives", std::nullopt, 75}, PackCase{"p2_50_lives", std::nullopt, 100},
                                           PackCase{"p3_100_lives", std::nullopt, 150}, PackCase{"p2_50_lives", 3, 53},
                                           PackCase{"p9_unknown", 7, 7}),
                         [](const auto& info) {
                           // gtest needs a unique name for each case, and p2_50_lives occurs
                           // twice, so the starting count is appended: "p2_50_lives_missing" and
                           // "p2_50_lives_3".
                           return std::string(info.param.productId) + "_" +
                                  (info.param.livesBefore ? std::to_string(*info.param.livesBefore) : "missing");
                         });

TEST_F(ShopTest, TheShopButtonsBuyTheirPacks) {
  Open();
  h.Click("ShopButton");
  h.Click("Btn100Lives");
  // A click gives no task to await, so the log line marks the end of the purchase.
  AwaitLog("PURCHASE SUCCESS");
  EXPECT_EQ(SavedLives(), 150);
}

// The taps choose different packs so that the total shows which one went through: 75 for the
// first, 100 for the second, 125 for both.
TEST_F(ShopTest, TwoTapsWithinTheWaitBuyOnce) {
  Open();
  h.Click("ShopButton");
  h.Click("Btn25Lives");
  h.Click("Btn50Lives");
  AwaitLog("PURCHASE SUCCESS");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, kBlocked), 1);
  EXPECT_EQ(SavedLives(), 75) << "the first tap's pack only";
}

TEST_F(ShopTest, APurchaseStartsOnlyAfterItsWaitOfTwoHundredMillisecondsOfTheRunsClock) {
  // Without a store connection the purchase reconnects as soon as its wait is over: with
  // 0.02 s frames, in the tenth frame after it started.
  Set("bazaar.installed", false);
  Open();
  auto purchase = Menu().PurchaseAsync("p2_50_lives");
  h.Step(9);
  EXPECT_FALSE(h.Log().Has(LogLevel::Info, "REINIT BAZAR BEFORE PURCHASE")) << "0.18 s";
  h.Step();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "REINIT BAZAR BEFORE PURCHASE")) << "0.2 s";
}

TEST_F(ShopTest, ATapWhileAPurchaseIsAtTheStoreIsRefused) {
  // Long enough that the sheet stays open until the case answers it.
  Set("bazaar.sheet_seconds", 1000);
  Open();
  auto first = Menu().PurchaseAsync("p1_25_lives");
  // Once the sheet shows, the first purchase is past its 200 ms wait, so the next tap is refused
  // because of the purchase at the store and not because of that wait.
  StepUntilDone([] { return sdk::bazaar::StoreApp::IsSheetShowing(); });
  Buy("p3_100_lives");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, kBlocked), 1);
  ASSERT_TRUE(sdk::bazaar::StoreApp::AnswerSheet(true));
  Await(first);
  EXPECT_EQ(SavedLives(), 75);
}

TEST_F(ShopTest, ThePurchaseSheetNamesThePackAndItsPrice) {
  Set("bazaar.sheet_seconds", 1000);
  Open();
  auto purchase = Menu().PurchaseAsync("p2_50_lives");
  StepUntilDone([] { return sdk::bazaar::StoreApp::IsSheetShowing(); });
  auto shown = [](const char* name) {
    engine::GameObject* o = engine::GameObject::Find(name);
    // A missing object yields a readable text, so the comparison fails with a message instead of
    // dereferencing null.
    return o ? o->GetComponent<engine::Text>()->text() : std::string("(missing)");
  };
  EXPECT_EQ(shown("BazaarProduct"), "50 lives");
  EXPECT_EQ(shown("BazaarPrice"), "18,000 Toman");
  // Declining ends the purchase, so its task can finish before the test does.
  ASSERT_TRUE(sdk::bazaar::StoreApp::AnswerSheet(false));
  Await(purchase);
}

// The same purchase is tried on both sides of the half second: the first adds nothing and the
// second brings the counter to 75, so a refused tap leaves nothing behind that blocks later ones.
TEST_F(ShopTest, ATapRightAfterAResumeIsRefusedUntilHalfASecondHasPassed) {
  Open();
  Menu().OnApplicationPause(true);
  h.Step();
  Menu().OnApplicationPause(false);
  Buy("p1_25_lives");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, kBlocked), 1);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "PAUSE: True"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "PAUSE: False"));
  h.StepSeconds(0.5);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "Resume guard cleared"));
  Buy("p1_25_lives");
  EXPECT_EQ(SavedLives(), 75);
}

// The resumes come at 0 s and 0.3 s. At 0.55 s the first routine's half second is over while the
// second's would last until 0.8 s, so a single clearing has been logged and a purchase already
// goes through.
TEST_F(ShopTest, TheFirstResumeRoutineClearsTheGuardEvenAfterALaterPause) {
  Open();
  Menu().OnApplicationPause(true);
  Menu().OnApplicationPause(false);
  h.StepSeconds(0.3);
  Menu().OnApplicationPause(true);
  Menu().OnApplicationPause(false);
  h.StepSeconds(0.25);
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Resume guard cleared"), 1) << "0.25 s after the second resume";
  Buy("p1_25_lives");
  EXPECT_EQ(SavedLives(), 75);
}

TEST_F(ShopTest, AFailedStoreStartMakesTheFirstPurchaseReconnect) {
  Set("bazaar.installed", false);
  Open();
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "after init: False"));
  // The store becomes available only after the menu's start has failed, so the purchase has to
  // make the connection itself.
  Set("bazaar.installed", true);
  Buy("p2_50_lives");
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "REINIT BAZAR BEFORE PURCHASE"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "REINIT SUCCESS"));
  EXPECT_EQ(SavedLives(), 100);
  Buy("p2_50_lives");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "REINIT BAZAR BEFORE PURCHASE"), 1) << "connected for good";
}

// Not only is nothing owned, the counter is not even written: the purchase ends before anything is
// saved.
TEST_F(ShopTest, AReconnectionThatFailsBuysNothing) {
  Set("bazaar.installed", false);
  Open();
  Buy("p2_50_lives");
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "REINIT FAILED"));
  EXPECT_EQ(SavedLives(), std::nullopt);
  EXPECT_TRUE(Owned().empty());
}

TEST_F(ShopTest, APurchaseThatReconnectsWhileTheStoreStartConnectsHandsItsClientToTheLeftovers) {
  auto purchase = PurchaseWhileTheStoreStartConnects(0);
  Await(purchase);
  // Zero earlier starts, because the helper loaded the menu itself and this is the first start in
  // the log.
  AwaitStoreStart(0);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "REINIT BAZAR BEFORE PURCHASE"));
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "after init: True"));
  EXPECT_TRUE(Owned().empty()) << "the leftover went through the purchase's client";
  // The starting 50, the 100 just bought and the 25 left over, each added once.
  EXPECT_EQ(SavedLives(), 50 + 100 + 25);
}

// The leftovers go through the client the field holds once the store start has connected: here
// the purchase's, whose own connection then fails, so the store never hears of them.
TEST_F(ShopTest, TheStoreStartConsumesTheLeftoversThroughTheClientInTheField) {
  auto purchase = PurchaseWhileTheStoreStartConnects(1.0);
  AwaitLog("after init: True");
  // Taken away only after the store start has logged its success, so the connection that fails is
  // the purchase's.
  Set("bazaar.installed", false);
  Await(purchase);
  AwaitStoreStart(0);
  EXPECT_TRUE(h.Log().Has(LogLevel::Error, "REINIT FAILED"));
  // The pack stays owned and no lives are saved for it, so it is still there for a later start to
  // settle.
  EXPECT_EQ(Owned(), std::vector<std::string>{"p1_25_lives"});
  EXPECT_EQ(SavedLives(), std::nullopt);
}

TEST_F(ShopTest, ACancelledOrForgedPurchaseAddsNoLives) {
  Open();
  Set("bazaar.headless_outcome", "cancel");
  Buy("p2_50_lives");
  Set("bazaar.headless_outcome", "pay");
  // The store now signs with a key that does not match the one the game checks against, so a paid
  // purchase fails verification. Two "Purchase failed" lines also show that the cancelled purchase
  // did not block the second.
  Set("bazaar.store_private_key", ForgerKeyPair().privateKey);
  Buy("p2_50_lives");
  EXPECT_EQ(h.Log().Count(LogLevel::Info, "Purchase failed"), 2);
  EXPECT_EQ(SavedLives(), std::nullopt);
  EXPECT_FALSE(PurchasePanel()->activeSelf());
}

// The starting 50 plus the leftover's 50 make 100; granting it again on the second start would
// make 150.
TEST_F(ShopTest, ALeftoverFromAnEarlierRunIsConsumedAndItsLivesAddedOnce) {
  BuyAndKeep("p2_50_lives");
  Open();
  EXPECT_TRUE(Owned().empty());
  EXPECT_EQ(SavedLives(), 100);
  EXPECT_TRUE(h.Log().Has(LogLevel::Info, "LEFTOVER PURCHASE GRANTED: p2_50_lives"));
  Open();
  EXPECT_EQ(SavedLives(), 100) << "nothing left over the second time";
}

// The lives are saved although the pack stays owned, so the next start finds it listed again. The
// saved token tells that start to consume it without adding another 25, which would make 100.
TEST_F(ShopTest, AConsumeThatFailsStillAddsTheLivesAndTheNextStartConsumesWithoutAddingAgain) {
  Set("bazaar.consume_fails_for", "p1_25_lives");
  Open();
  Buy("p1_25_lives");
  EXPECT_EQ(SavedLives(), 75);
  EXPECT_EQ(Owned(), std::vector<std::string>{"p1_25_lives"});
  EXPECT_NE(SavedText("GrantedPurchaseTokens"), "(none)");
  Set("bazaar.consume_fails_for", "");
  Open();
  EXPECT_TRUE(Owned().empty());
  EXPECT_EQ(SavedLives(), 75);
  EXPECT_NE(SavedText("GrantedPurchaseTokens"), "(none)") << "kept: a token adds its lives once, ever";
}

// Purchases the store lists at the store start that must add no lives, or only once.
struct GrantRuleCase {
  const char* name;
  std::vector<nlohmann::json> owned;
  const char* grantedBefore;  // the saved "GrantedPurchaseTokens", or nullptr
  // No value means the counter must never have been written, which is stricter than expecting it
  // to stay at 50.
  std::optional<int> lives;
};

// Lets gtest name the case in failure messages instead of printing the struct's raw bytes.
void PrintTo(const GrantRuleCase& c, std::ostream* os) { *os << c.name; }

class GrantRuleTest : public ShopTest, public ::testing::WithParamInterface<GrantRuleCase> {};

// Consuming and granting are separate here: a purchase that earns no lives is still consumed, so
// the store does not list it again at the next start.
TEST_P(GrantRuleTest, OnlyOwnPaidPurchasesAddLivesAndEachTokenOnce) {
  const GrantRuleCase& c = GetParam();
  PlantOwned(c.owned);
  if (c.grantedBefore) engine::PlayerPrefs::SetString("GrantedPurchaseTokens", c.grantedBefore);
  ASSERT_TRUE(engine::PlayerPrefs::Save());
  Open();
  EXPECT_EQ(SavedLives(), c.lives);
  EXPECT_TRUE(Owned().empty()) << "every listed purchase is consumed";
  Open();
  EXPECT_EQ(SavedLives(), c.lives) << "nothing added by a second start";
}

// Works on its own copy of the purchase, so each case departs from a valid one in a single field.
nlohmann::json With(nlohmann::json data, const char* key, nlohmann::json value) {
  data[key] = std::move(value);
  return data;
}

// A token listed twice counts once: 50 + 100 = 150, not 250. In the last case the purchase in
// state 2 is skipped without stopping the others, giving 50 + 25 + 50 = 125.
INSTANTIATE_TEST_SUITE_P(
    Leftovers, GrantRuleTest,
    ::testing::Values(
        GrantRuleCase{"OneTokenListedTwice",
                      {PurchaseData("t1", "p3_100_lives"), PurchaseData("t1", "p3_100_lives")},
                      nullptr, 150},
        GrantRuleCase{"NotPurchased", {With(PurchaseData("t1", "p3_100_lives"), "purchaseState", 1)}, nullptr,
                      std::nullopt},
        GrantRuleCase{"AnotherPackage",
                      {With(PurchaseData("t1", "p3_100_lives"), "packageName", "com.other.game")}, nullptr,
                      std::nullopt},
        GrantRuleCase{"GrantedInAnEarlierRun", {PurchaseData("t1", "p3_100_lives")}, "[\"t1\"]", std::nullopt},
        GrantRuleCase{"TwoTokensBesideABadOne",
                      {PurchaseData("t1", "p1_25_lives"),
                       With(PurchaseData("t2", "p3_100_lives"), "purchaseState", 2),
                       PurchaseData("t3", "p2_50_lives")},
                      nullptr, 125}),
    [](const auto& info) { return std::string(info.param.name); });

struct PendingCase {
  const char* name;
  bool ownedAtStore;        // the store still lists the pending purchase as owned
  const char* setting;      // a store setting for the start, or nullptr
  const char* settingJson;  // its value
  const char* savedText;    // the saved pending record; nullptr: the purchase's own token
  std::optional<int> lives;
  bool stillPending;
};

class PendingPurchaseTest : public ShopTest, public ::testing::WithParamInterface<PendingCase> {};

// A pending record maps a purchase token to its product, and the start compares it with what the
// store lists. A token the store no longer lists was consumed, so its lives are still due; if the
// list cannot be had, the record waits.
TEST_P(PendingPurchaseTest, TheStoreStartSettlesAPendingPurchaseOnce) {
  const PendingCase& c = GetParam();
  std::string token = "consumed-earlier";
  if (c.ownedAtStore) {
    BuyAndKeep("p2_50_lives");
    token = LastOwnedToken();
  }
  // A braced pair that begins with a string becomes a JSON object, so this writes the token as key
  // and the product as value.
  std::string saved = c.savedText ? c.savedText : nlohmann::json{{token, "p2_50_lives"}}.dump();
  engine::PlayerPrefs::SetString("PendingPurchases", saved);
  ASSERT_TRUE(engine::PlayerPrefs::Save());
  // Parsed so that a case can give a setting of another type: false stays a boolean, and a quoted
  // product id a string.
  if (c.setting) Set(c.setting, nlohmann::json::parse(c.settingJson));
  Open();
  EXPECT_EQ(SavedLives(), c.lives);
  EXPECT_EQ(SavedText("PendingPurchases") != "(none)", c.stillPending);
  // The store still lists the purchase only if it did so before and this start could not settle
  // it.
  EXPECT_EQ(Owned().size(), c.ownedAtStore && c.stillPending ? 1u : 0u);
  Open();
  EXPECT_EQ(SavedLives(), c.lives) << "nothing added by a second start";
}

// "StillOwned" is both a leftover and a pending record, yet gives 100 and not 150. When its
// consume fails, no lives are added and the record stays for a later start. The damaged record is
// dropped, and the leftover beside it is granted as usual.
INSTANTIATE_TEST_SUITE_P(
    Starts, PendingPurchaseTest,
    ::testing::Values(PendingCase{"ConsumedBeforeItsLivesWereSaved", false, nullptr, "", nullptr, 100, false},
                      PendingCase{"StillOwned", true, nullptr, "", nullptr, 100, false},
                      PendingCase{"StoreCannotList", false, "bazaar.signed_in", "false", nullptr, std::nullopt, true},
                      PendingCase{"StillOwnedAndItsConsumeFails", true, "bazaar.consume_fails_for", "\"p2_50_lives\"",
                                  nullptr, std::nullopt, true},
                      PendingCase{"DamagedRecordBesideALeftover", true, nullptr, "", "{\"tok", 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The saved text is valid JSON but an array rather than an object of tokens, so it is the shape
// that is rejected. The warning names the key, and no lives come of it.
TEST_F(ShopTest, ADamagedPendingRecordIsReportedByName) {
  engine::PlayerPrefs::SetString("PendingPurchases", "[1, 2]");
  Open();
  EXPECT_TRUE(h.Log().Has(LogLevel::Warning, "Saved \"PendingPurchases\" is damaged; ignored"));
  EXPECT_EQ(SavedLives(), std::nullopt);
}

// The purchase is consumed by now, so a record left behind would look to the next start like one
// whose lives were never saved.
TEST_F(ShopTest, APurchaseClearsItsPendingRecordInTheSaveThatAddsItsLives) {
  Open();
  Buy("p3_100_lives");
  EXPECT_EQ(SavedLives(), 150);
  EXPECT_EQ(SavedText("PendingPurchases"), "(none)");
  Open();
  EXPECT_EQ(SavedLives(), 150) << "the next start adds nothing";
}

}  // namespace
}  // namespace game::test
