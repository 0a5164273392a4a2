/*
 * Runs BazarPurchaseManager against the simulated store app, which keeps owned purchases with
 * their signatures in a ledger file. After init connects, Purchase adds an entry, Consume removes
 * one by its token, and DoConsumePurchasesAsync works through whatever is still owned. Tests
 * compare the results handed back with the ledger read directly from disk. Later cases damage or
 * replace that file and check that the store either refuses to work or starts afresh without
 * touching other files. Tasks finish only while frames are stepped, so most go through Await.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/services/bazar_purchase_manager.h"
#include "tests/game/services/bazaar_fixture.h"

namespace game::test {
namespace {

using sdk::bazaar::Status;

// Holds a client that is not yet connected, so tests can change settings before init or call
// operations without it.
class StoreClientTest : public BazaarTest {
 protected:
  /// A connected store client.
  BazarPurchaseManager& Connected() {
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void.
    EXPECT_TRUE(Await(client.init()));
    return client;
  }
  /// The product ids tried, "!" marking a failed consume; nullopt when the store gave no list.
  std::optional<std::vector<std::string>> ConsumeLeftovers() {
    auto tried = Await(client.DoConsumePurchasesAsync());
    // No list at all is kept apart from an empty list: the first means the store could not answer,
    // the second that nothing is owned.
    if (!tried) return std::nullopt;
    std::vector<std::string> ids;
    // The results keep the order in which the purchases were tried, so {"a", "b!"} means a was
    // consumed and b was tried and failed.
    for (const auto& l : *tried) ids.push_back(l.purchase.productId + (l.consumed ? "" : "!"));
    return ids;
  }

  BazarPurchaseManager client;
};

struct ConnectCase {
  const char* name;
  // Null leaves the default settings in place, for the case that connects.
  const char* setting;
  bool value;
  bool connects;
};

class ConnectTest : public StoreClientTest, public ::testing::WithParamInterface<ConnectCase> {};

// A store that is missing or drops the connection makes init give false; the task itself must not
// end in an error.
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
  // Bought through a separate client and left unconsumed, as if an earlier run had ended before
  // consuming them.
  for (const char* id : {"p1_25_lives", "p2_50_lives", "p3_100_lives"}) BuyAndKeep(id);
  ASSERT_EQ(Owned(), (std::vector<std::string>{"p1_25_lives", "p2_50_lives", "p3_100_lives"}));
  // Only the middle purchase fails, so the third shows whether the loop goes on after a failure.
  Set("bazaar.consume_fails_for", "p2_50_lives");
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), (std::vector<std::string>{"p1_25_lives", "p2_50_lives!", "p3_100_lives"}));
  EXPECT_EQ(Owned(), std::vector<std::string>{"p2_50_lives"}) << "only the failed one is still owned";
}

TEST_F(StoreClientTest, AListTheStoreCannotGiveConsumesNothingAndRaisesNothing) {
  BuyAndKeep("p1_25_lives");
  // Comes after the purchase, which itself needs a signed-in store; from here the store refuses to
  // list.
  Set("bazaar.signed_in", false);
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), std::nullopt);
  // The purchase is untouched, so a later attempt can still find and consume it.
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
  // Consuming goes by the purchase token and not by the product id.
  auto consumed = Await(client.Consume(bought->data->purchaseToken));
  EXPECT_EQ(consumed->status, Status::Ok);
  EXPECT_TRUE(Owned().empty());
  // The token is spent, so the store answers with a Failed status; this is a normal result, not a
  // faulted task.
  EXPECT_EQ(Await(client.Consume(bought->data->purchaseToken))->status, Status::Failed) << "consumed once only";
}

struct FailedPurchaseCase {
  const char* name;
  const char* setting;
  // JSON because the settings have different types: text for the outcome and the key, booleans for
  // the others.
  nlohmann::json value;
  int status;
};

class FailedPurchaseTest : public StoreClientTest, public ::testing::WithParamInterface<FailedPurchaseCase> {};

TEST_P(FailedPurchaseTest, ComesBackUnchangedWithoutPurchaseData) {
  Connected();
  // Set only after connecting: a lost connection, for one, would already make init fail and the
  // purchase would never be reached.
  Set(GetParam().setting, GetParam().value);
  auto bought = Await(client.Purchase("p1_25_lives"));
  EXPECT_EQ(bought->status, GetParam().status);
  EXPECT_FALSE(bought->data);
}

// In the forged case the store signs with the second private key while the client still checks
// against the first public key, so the signature does not match and the purchase data is withheld.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedPurchaseTest,
    ::testing::Values(FailedPurchaseCase{"Cancelled", "bazaar.headless_outcome", "cancel", Status::UserCancelled},
                      FailedPurchaseCase{"SignedOut", "bazaar.signed_in", false, Status::NotLoggedIn},
                      FailedPurchaseCase{"ConnectionLost", "bazaar.connection_lost", true, Status::Disconnected},
                      FailedPurchaseCase{"ForgedSignature", "bazaar.store_private_key", ForgerKeyPair().privateKey,
                                         Status::SecurityCheckFailed}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreClientTest, ForgedOwnedPurchasesAreLeftOutOfTheList) {
  BuyAndKeep("p1_25_lives");
  // Purchases from here on are signed with the wrong key, but the store still records them as
  // owned.
  Set("bazaar.store_private_key", ForgerKeyPair().privateKey);
  BuyAndKeep("p3_100_lives");
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), std::vector<std::string>{"p1_25_lives"});
  // The forged entry never reached the consume loop, so it stays in the ledger, while the properly
  // signed one is gone.
  EXPECT_EQ(Owned(), std::vector<std::string>{"p3_100_lives"});
}

TEST_F(StoreClientTest, ADamagedLedgerIsMovedAsideWithAnErrorNamingItAndTheStoreStartsEmpty) {
  std::string ledger = sdk::bazaar::StoreApp::LedgerPath();
  // Valid JSON of the wrong shape: originalJson should be text holding the purchase, not a number.
  std::ofstream(ledger) << "{\"orders\": 3, \"purchases\": [{\"originalJson\": 7}]}";
  Connected();
  EXPECT_EQ(ConsumeLeftovers(), std::vector<std::string>{});
  int errors = 0;
  // Adds 1 for each matching line. Listing reports the damage once; moving the file aside keeps
  // later operations from meeting it again.
  for (const std::string& line : h.Log().Lines())
    errors += line.starts_with("[error] [bazaar] " + ledger + ": unreadable ledger");
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(std::filesystem::exists(ledger + ".corrupt"));
  Await(client.Purchase("p1_25_lives"));
  EXPECT_EQ(Owned(), std::vector<std::string>{"p1_25_lives"}) << "a fresh ledger after the damaged one";
}

// Something other than the store's own regular file where its ledger or the ledger's temporary
// file belongs: the store neither reads nor writes through it, and says so naming the file.
struct HostileLedgerCase {
  const char* name;
  // The first three replace or alter the ledger itself; the last leaves it intact and blocks only
  // the temporary file used for writing.
  enum { LinkedLedger, FifoLedger, HugeLedger, LinkedTemporaryFile } plant;
  const char* says;  // after the path of the file planted
};

// Lets GoogleTest show the case by name in its output instead of by the raw bytes of the struct.
void PrintTo(const HostileLedgerCase& c, std::ostream* os) { *os << c.name; }

class HostileLedgerTest : public StoreClientTest, public ::testing::WithParamInterface<HostileLedgerCase> {};

// Follows links and gives an empty string for a missing file. Do not use it on a FIFO, since
// opening one for reading waits for a writer.
std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_P(HostileLedgerTest, IsNeitherReadNorWrittenThrough) {
  namespace fs = std::filesystem;
  const HostileLedgerCase& c = GetParam();
  // Starts from a real ledger with one purchase, so a refusal is due to what is planted and not to
  // bad content.
  BuyAndKeep("p1_25_lives");
  fs::path ledger = sdk::bazaar::StoreApp::LedgerPath();
  fs::path elsewhere = ledger.parent_path() / "elsewhere.json";
  // The path the error must name: the ledger, or the temporary file in the last case.
  fs::path planted = ledger;
  switch (c.plant) {
    case HostileLedgerCase::LinkedLedger:
      // The content stays valid under another name, so only the link itself can be the reason for
      // the refusal.
      fs::rename(ledger, elsewhere);
      fs::create_symlink(elsewhere, ledger);
      break;
    case HostileLedgerCase::FifoLedger:
      fs::remove(ledger);
      // A plain open of a FIFO blocks until the other end is opened, so a store that did not check
      // the file type first would hang here.
      ASSERT_EQ(::mkfifo(ledger.c_str(), 0644), 0);
      break;
    case HostileLedgerCase::HugeLedger:
      fs::resize_file(ledger, 400'000'000);  // sparse: no disk, and far past any real ledger
      break;
    case HostileLedgerCase::LinkedTemporaryFile:
      // The store writes to the ledger's path plus ".tmp", so a link under that name would lead
      // the write into the other file.
      planted += ".tmp";
      std::ofstream(elsewhere) << "precious";
      fs::create_symlink(elsewhere, planted);
      break;
  }
  // Empty in the FIFO and huge cases, where the file does not exist; the later comparison then
  // shows that none was created.
  std::string before = ReadAll(elsewhere);
  Connected();
  auto leftovers = ConsumeLeftovers();
  auto bought = Await(client.Purchase("p3_100_lives"));
  EXPECT_FALSE(bought->data) << "nothing bought without a ledger to keep it in";
  EXPECT_EQ(ReadAll(elsewhere), before);
  std::string says = "[error] [bazaar] " + std::string(c.plant == HostileLedgerCase::LinkedTemporaryFile ? "the ledger was not written: " : "") +
                     planted.string() + c.says;
  EXPECT_TRUE(h.Log().Contains(says)) << testing::PrintToString(h.Log().Lines());
  if (c.plant == HostileLedgerCase::LinkedTemporaryFile) {
    // Reading still works, so the purchase is listed, but removing it needs a write, and the
    // failed consume carries the "!" mark.
    EXPECT_EQ(leftovers, std::vector<std::string>{"p1_25_lives!"}) << "listed, and its consume not written";
  } else {
    EXPECT_EQ(leftovers, std::nullopt) << "the store could not list";
    // symlink_status looks at the link itself; plain status would follow it and report the regular
    // file behind it.
    EXPECT_EQ(fs::symlink_status(ledger).type(), c.plant == HostileLedgerCase::LinkedLedger ? fs::file_type::symlink
                                                 : c.plant == HostileLedgerCase::FifoLedger ? fs::file_type::fifo
                                                                                            : fs::file_type::regular)
        << "left where it is";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plants, HostileLedgerTest,
    ::testing::Values(
        HostileLedgerCase{"LinkedLedger", HostileLedgerCase::LinkedLedger, ": is a symbolic link; the store cannot use its ledger"},
        HostileLedgerCase{"FifoLedger", HostileLedgerCase::FifoLedger, ": not a regular file; the store cannot use its ledger"},
        HostileLedgerCase{"HugeLedger", HostileLedgerCase::HugeLedger,
                          ": larger than 1048576 bytes; the store cannot use its ledger"},
        HostileLedgerCase{"LinkedTemporaryFile", HostileLedgerCase::LinkedTemporaryFile, ": it is a symbolic link"}),
    [](const auto& info) { return std::string(info.param.name); });

struct OrdersCase {
  const char* name;
  // Raw text placed in the JSON as it stands, so it can hold numbers that are too large, negative
  // or fractional.
  const char* orders;
  bool damaged;  // moved aside; else the purchase is refused with the ledger kept
};

class LedgerOrdersTest : public StoreClientTest, public ::testing::WithParamInterface<OrdersCase> {};

// 9223372036854775807 is the largest signed 64-bit value: a valid count, but the next order would
// overflow it, so the purchase is refused. 18446744073709551615 does not fit that type and, like
// -4 and 2.5, makes the whole ledger count as damaged.
TEST_P(LedgerOrdersTest, AnOrderCountAtOrPastItsLimitNeverWraps) {
  std::string ledger = sdk::bazaar::StoreApp::LedgerPath();
  std::string text = std::string("{\"orders\": ") + GetParam().orders + ", \"purchases\": []}";
  std::ofstream(ledger) << text;
  Connected();
  auto bought = Await(client.Purchase("p1_25_lives"));
  if (GetParam().damaged) {
    EXPECT_TRUE(h.Log().Contains("[error] [bazaar] " + ledger + ": unreadable ledger (\"orders\" is not a count of orders)"))
        << testing::PrintToString(h.Log().Lines());
    ASSERT_TRUE(bought->data);
    // Numbering starts again from an empty ledger, so the first order is 1.
    EXPECT_EQ(bought->data->orderId, "BZR.1") << "a fresh ledger";
  } else {
    EXPECT_FALSE(bought->data);
    EXPECT_EQ(bought->message, "the store has no order number left");
    // Compared as text: a refused purchase must leave the file exactly as it was, without even
    // reformatting it.
    EXPECT_EQ(ReadAll(ledger), text);
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, LedgerOrdersTest,
                         ::testing::Values(OrdersCase{"Largest", "9223372036854775807", false},
                                           OrdersCase{"PastTheLargest", "18446744073709551615", true},
                                           OrdersCase{"Negative", "-4", true}, OrdersCase{"Fraction", "2.5", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Calls made before init return tasks that have already failed, so no frames are stepped. Refusals
// by a connected store arrive as results with a status instead.
TEST_F(StoreClientTest, OperationsBeforeInitEndWithAnError) {
  EXPECT_TRUE(client.Purchase("p1_25_lives").IsFaulted());
  EXPECT_TRUE(client.Consume("token").IsFaulted());
  EXPECT_TRUE(client.DoConsumePurchasesAsync().IsFaulted());
}

TEST_F(StoreClientTest, EveryAnswerArrivesOnTheMainThread) {
  std::thread::id main = std::this_thread::get_id();
  std::thread::id resumedOn;
  // The coroutine reaches its captures through this lambda object, so the lambda is kept in a
  // named variable that outlives the task; calling a temporary one would leave them dangling.
  auto probe = [&]() -> engine::Task<void> {
    co_await client.init();
    // The line after co_await runs on whichever thread resumes the coroutine, so the id recorded
    // here is that of the thread delivering the answer.
    resumedOn = std::this_thread::get_id();
  };
  auto task = probe();
  Await(task);
  EXPECT_TRUE(resumedOn == main);
}

}  // namespace
}  // namespace game::test
