/*
 * Tests the game's store client against a simulated store app that keeps purchases in a ledger
 * file. A client must connect before it can buy, list or consume. A purchase stays owned in the
 * ledger until its token is consumed, and leftovers from earlier runs are consumed in one pass
 * over the list. The tests compare what the client's tasks return with what the ledger holds
 * afterwards, while settings make the store refuse, disconnect or sign with a foreign key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/services/bazar_purchase_manager.h"
#include "tests/game/services/bazaar_fixture.h"

namespace game::test {
namespace {

using sdk::bazaar::Status;

class StoreClientTest : public BazaarTest {
 protected:
  /// A connected store client.
  BazarPurchaseManager& Connected() {
    // A non-fatal check is needed here because the fatal kind works only in functions that return
    // void.
    EXPECT_TRUE(Await(client.init()));
    return client;
  }
  /// The product ids tried, "!" marking a failed consume; nullopt when the store gave no list.
  std::optional<std::vector<std::string>> ConsumeLeftovers() {
    auto tried = Await(client.DoConsumePurchasesAsync());
    // No list from the store is kept apart from an empty list: the first gives nullopt, the second
    // an engaged but empty vector.
    if (!tried) return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& l : *tried) ids.push_back(l.purchase.productId + (l.consumed ? "" : "!"));
    return ids;
  }

  BazarPurchaseManager client;
};

// A null `setting` leaves the store's defaults in place, and `value` is then ignored.
struct ConnectCase {
  const char* name;
  const char* setting;
  bool value;
  bool connects;
};

class ConnectTest : public StoreClientTest, public ::testing::WithParamInterface<ConnectCase> {};

// A missing store app or a lost connection must come back as an ordinary false result, so callers
// need no error handling to learn of it.
TEST_P(ConnectTest, InitGivesWhetherTheStoreConnectedWithoutAnError) {
  if (GetParam().setting) Set(GetParam().setting, GetParam().value);
  EXPECT_EQ(Await(client.init()), GetParam().connects);
}

INSTANTIATE_TEST_SUITE_P(Connect, ConnectTest,
                         ::testing::Values(ConnectCase{"StoreApp", nullptr, false, true},
                                           ConnectCase{"StoreAppMissing", "bazaar.installed", false, false},
                                           ConnectCase{"ConnectionLost", "bazaar.connection_lost", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreClientTest, AnEmptyListConsumesNothing) {
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), std::vector<std::string>{});
}

TEST_F(StoreClientTest, LeftoversAreConsumedInListOrderAndAFailingConsumeStopsNone) {
  // These purchases are made through a separate billing client, so the client under test meets
  // them as leftovers it knows nothing about.
  for (const char* id : {"p1_25_lives", "p2_50_lives", "p3_100_lives"}) BuyAndKeep(id);
  ASSERT_EQ(Owned(), (std::vector<std::string>{"p1_25_lives", "p2_50_lives", "p3_100_lives"}));
  // The failure is tied to the middle item, so the third one shows whether the pass carries on
  // after it.
  Set("bazaar.consume_fails_for", "p2_50_lives");
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), (std::vector<std::string>{"p1_25_lives", "p2_50_lives!", "p3_100_lives"}));
  EXPECT_EQ(Owned(), std::vector<std::string>{"p2_50_lives"}) << "only the failed one is still owned";
}

TEST_F(StoreClientTest, AListTheStoreCannotGiveConsumesNothingAndRaisesNothing) {
  BuyAndKeep("p1_25_lives");
  // Signing out has to follow the purchase, since buying while signed out is refused. Connecting
  // still works in this state; it is the list that fails.
  Set("bazaar.signed_in", false);
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), std::nullopt);
  EXPECT_EQ(Owned(), std::vector<std::string>{"p1_25_lives"});
}

TEST_F(StoreClientTest, APurchaseAndItsConsumeHandTheStoreResultsOn) {
  Connected();
  auto bought = Await(client.Purchase("p2_50_lives"));
  ASSERT_EQ(bought->status, Status::Ok);
  ASSERT_TRUE(bought->data);
  EXPECT_EQ(bought->data->productId, "p2_50_lives");
  EXPECT_EQ(bought->data->packageName, "com.trapstage.test");
  EXPECT_EQ(Owned(), std::vector<std::string>{"p2_50_lives"}) << "bought, kept in the store's file";
  auto consumed = Await(client.Consume(bought->data->purchaseToken));
  EXPECT_EQ(consumed->status, Status::Ok);
  EXPECT_TRUE(Owned().empty());
  // The token was used up by the consume above, so a repeat is answered with a failed status and
  // not with an error of the task.
  EXPECT_EQ(Await(client.Consume(bought->data->purchaseToken))->status, Status::Failed) << "consumed once only";
}

// The value is JSON because the settings it feeds are of different types, some strings and some
// booleans.
struct FailedPurchaseCase {
  const char* name;
  const char* setting;
  nlohmann::json value;
  int status;
};

class FailedPurchaseTest : public StoreClientTest, public ::testing::WithParamInterface<FailedPurchaseCase> {};

TEST_P(FailedPurchaseTest, ComesBackUnchangedWithoutPurchaseData) {
  Connected();
  // Changed after connecting, so the purchase is what fails. A lost connection set earlier would
  // already have made the connect step return false.
  Set(GetParam().setting, GetParam().value);
  auto bought = Await(client.Purchase("p1_25_lives"));
  EXPECT_EQ(bought->status, GetParam().status);
  EXPECT_FALSE(bought->data);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedPurchaseTest,
    ::testing::Values(FailedPurchaseCase{"Cancelled", "bazaar.headless_outcome", "cancel", Status::UserCancelled},
                      FailedPurchaseCase{"SignedOut", "bazaar.signed_in", false, Status::NotLoggedIn},
                      FailedPurchaseCase{"ConnectionLost", "bazaar.connection_lost", true, Status::Disconnected},
                      FailedPurchaseCase{"ForgedSignature", "bazaar.store_private_key", ForgerKeyPair().privateKey,
                                         Status::SecurityCheckFailed}),
    [](const auto& info) { return std::string(info.param.name); });

// The first purchase is signed with the key the client checks against, the second with the
// forger's. The list then holds just p1_25_lives, which is consumed, while p3_100_lives stays in
// the ledger untouched.
TEST_F(StoreClientTest, ForgedOwnedPurchasesAreLeftOutOfTheList) {
  BuyAndKeep("p1_25_lives");
  Set("bazaar.store_private_key", ForgerKeyPair().privateKey);
  BuyAndKeep("p3_100_lives");
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), std::vector<std::string>{"p1_25_lives"});
  EXPECT_EQ(Owned(), std::vector<std::string>{"p3_100_lives"});
}

TEST_F(StoreClientTest, ADamagedLedgerIsMovedAsideWithAnErrorNamingItAndTheStoreStartsEmpty) {
  std::string ledger = sdk::bazaar::StoreApp::LedgerPath();
  // This is well-formed JSON with a number where a purchase's JSON text belongs, so the damage
  // shows up when the entries are read and not when the file is parsed.
  std::ofstream(ledger) << "{\"orders\": 3, \"purchases\": [{\"originalJson\": 7}]}";
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), std::vector<std::string>{});
  int errors = 0;
  for (const std::string& line : h.Log().Lines())
    errors += line.starts_with("[error] [bazaar] " + ledger + ": unreadable ledger");
  // Connecting and listing have both run by now, and together they must report the damage a single
  // time.
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(std::filesystem::exists(ledger + ".corrupt"));
  Await(client.Purchase("p1_25_lives"));
  EXPECT_EQ(Owned(), std::vector<std::string>{"p1_25_lives"}) << "a fresh ledger after the damaged one";
}

TEST_F(StoreClientTest, OperationsBeforeInitEndWithAnError) {
  // No frame is stepped before these checks, so the returned tasks must already be faulted when
  // the calls return.
  EXPECT_TRUE(client.Purchase("p1_25_lives").IsFaulted());
  EXPECT_TRUE(client.Consume("token").IsFaulted());
  EXPECT_TRUE(client.DoConsumePurchasesAsync().IsFaulted());
}

TEST_F(StoreClientTest, EveryAnswerArrivesOnTheMainThread) {
  std::thread::id main = std::this_thread::get_id();
  std::thread::id resumedOn;
  // The coroutine reaches its captures through the lambda object, so `probe` has to stay alive
  // until the task is finished; calling a temporary lambda here would leave them dangling.
  auto probe = [&]() -> engine::Task<void> {
    co_await client.init();
    // Recorded after the await, so it names the thread on which the awaiting code was resumed.
    resumedOn = std::this_thread::get_id();
  };
  auto task = probe();
  Await(task);
  EXPECT_TRUE(resumedOn == main);
}

}  // namespace
}  // namespace game::test
