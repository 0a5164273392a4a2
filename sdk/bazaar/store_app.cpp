#include "sdk/bazaar/store_app.h"

#include <chrono>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/bounded_read.h"
#include "engine/core/log.h"
#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/own_file.h"
#include "engine/core/persistent_store.h"
#include "engine/core/ref.h"
#include "engine/core/service_thread.h"
#include "engine/core/settings.h"
#include "engine/core/shutdown_hooks.h"
#include "sdk/bazaar/bazaar.h"
#include "sdk/bazaar/purchase_sheet.h"
#include "sdk/bazaar/signature.h"

namespace sdk::bazaar {
namespace store {
namespace {

namespace fs = std::filesystem;

struct State {
  engine::OutlivedByThreads outlived;
  // The store app's thread: each job waits its delay once the jobs before it have run.
  engine::ServiceThread worker{"bazaar store app"};
  // Main thread only: work handed over before a Reset belongs to an older generation.
  unsigned generation = 0;
  engine::Ref<PurchaseSheet> sheet;
};

State& S() {
  static State state;
  return state;
}

const engine::Settings& Config() { return engine::Settings::Current(); }

fs::path LedgerFile() {
  std::string dir = Config().GetString("data_dir");
  return (dir.empty() ? engine::PersistentStore::DefaultDataDir() : fs::path(dir)) / "bazaar_store.json";
}

struct Ledger {
  std::vector<SignedPurchase> purchases;
  long long orders = 0;
};

// Far more than the owned purchases of any player, who consumes them at each store start.
constexpr std::size_t kMaxLedgerBytes = 1 << 20;

// The ledger's content, or a std::runtime_error saying what is wrong with it.
Ledger ParseLedger(const std::string& text) {
  nlohmann::json j = engine::ParseJsonText(text);
  if (!j.is_object()) throw std::runtime_error("not a JSON object");
  const nlohmann::json& orders = j.at("orders");
  bool inRange = orders.is_number_unsigned() ? orders.get<unsigned long long>() <= std::numeric_limits<long long>::max()
                                             : orders.is_number_integer() && orders.get<long long>() >= 0;
  if (!inRange) throw std::runtime_error("\"orders\" is not a count of orders");
  Ledger ledger;
  ledger.orders = orders.get<long long>();
  for (const auto& p : j.at("purchases"))
    ledger.purchases.push_back({p.at("originalJson").get<std::string>(), p.at("signature").get<std::string>()});
  return ledger;
}

// The ledger, as the store's own file: never through a link, never a FIFO or a device, never
// larger than kMaxLedgerBytes; such a file is left where it is and the operation fails. A damaged
// ledger is kept aside so that a later write cannot destroy what it still holds.
Ledger ReadLedger() {
  fs::path file = LedgerFile();
  engine::FileText text = engine::ReadRegularFile(file, kMaxLedgerBytes, engine::FinalLink::Refuse);
  if (text.missing) return {};
  if (!text.ok()) {
    std::string problem = file.string() + ": " + text.problem + "; the store cannot use its ledger";
    engine::Log::Error("[bazaar] " + problem);
    throw std::runtime_error(problem);
  }
  try {
    return ParseLedger(text.text);
  } catch (const std::exception& e) {
    fs::path aside = file;
    aside += ".corrupt";
    std::error_code ec;
    fs::rename(file, aside, ec);
    engine::Log::Error("[bazaar] " + file.string() + ": unreadable ledger (" + e.what() + "), moved aside to " +
                       aside.string());
    return {};
  }
}

// Replaces the ledger in one rename, so a crash leaves either the old or the new ledger.
void WriteLedger(const Ledger& ledger) {
  nlohmann::json j;
  j["orders"] = ledger.orders;
  j["purchases"] = nlohmann::json::array();
  for (const auto& p : ledger.purchases) j["purchases"].push_back({{"originalJson", p.originalJson}, {"signature", p.signature}});
  fs::path file = LedgerFile();
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (std::string problem = engine::ReplaceOwnFile(file, j.dump() + "\n"); !problem.empty()) {
    engine::Log::Error("[bazaar] the ledger was not written: " + problem);
    throw std::runtime_error("the ledger was not written: " + problem);
  }
}

// Joins two 64-bit random numbers in hex without padding, giving at most 32 digits. The generator
// is shared and unlocked, which works because Buy, on the store thread, is its one caller.
std::string NewToken() {
  static std::mt19937_64 rng{std::random_device{}()};
  std::ostringstream out;
  out << std::hex << rng() << rng();
  return out.str();
}

long long NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void Submit(double delaySeconds, std::function<void()> job) {
  engine::ShutdownHooks::Add("bazaar store app", &StoreApp::Reset);
  S().worker.PostInTurn(delaySeconds, std::move(job));
}

void OnMainThread(std::function<void()> work) {
  // The work carries the generation it was posted in: posted in 3 and run after a Reset has made
  // it 4, it is skipped.
  engine::MainThreadDispatcher::Instance().Post([generation = S().generation, work = std::move(work)] {
    if (generation == S().generation) work();
  });
}

std::vector<SignedPurchase> Owned() { return ReadLedger().purchases; }

SignedPurchase Buy(const std::string& productId, const std::string& payload) {
  Ledger ledger = ReadLedger();
  if (ledger.orders == std::numeric_limits<long long>::max()) throw std::runtime_error("the store has no order number left");
  ++ledger.orders;
  nlohmann::json data = {{"orderId", "BZR." + std::to_string(ledger.orders)},
                         {"purchaseToken", NewToken()},
                         {"developerPayload", payload},
                         {"packageName", Config().GetString("package_id")},
                         {"productId", productId},
                         {"purchaseState", 0},
                         {"purchaseTime", NowMilliseconds()}};
  SignedPurchase purchase;
  purchase.originalJson = data.dump();
  try {
    purchase.signature = Sign(Config().GetString("bazaar.store_private_key"), purchase.originalJson);
  } catch (const std::runtime_error& e) {
    static bool warned = false;
    if (!std::exchange(warned, true))
      engine::Log::Warning(std::string("[bazaar] setting \"bazaar.store_private_key\": ") + e.what() +
                           "; the store cannot sign purchases");
    throw;
  }
  ledger.purchases.push_back(purchase);
  WriteLedger(ledger);
  engine::Log::Info("[bazaar] paid for " + productId + ", order " + data["orderId"].get<std::string>());
  return purchase;
}

bool Consume(const std::string& purchaseToken) {
  Ledger ledger = ReadLedger();
  for (auto it = ledger.purchases.begin(); it != ledger.purchases.end(); ++it) {
    nlohmann::json data = nlohmann::json::parse(it->originalJson, nullptr, false);
    if (data.is_object() && data.value("purchaseToken", "") == purchaseToken) {
      // Erasing invalidates the iterator, so the function returns from inside the loop. The log
      // line reads `data`, a parsed copy that survives the erase.
      ledger.purchases.erase(it);
      WriteLedger(ledger);
      engine::Log::Info("[bazaar] consumed " + data.value("productId", "") + ", order " + data.value("orderId", ""));
      return true;
    }
  }
  return false;
}

std::optional<Product> FindProduct(const std::string& productId) {
  // The game's packs of lives, as the store lists them (prices in Toman).
  static const std::pair<const char*, Product> kProducts[] = {
      {"p1_25_lives", {"25 lives", "10,000 Toman"}},
      {"p2_50_lives", {"50 lives", "18,000 Toman"}},
      {"p3_100_lives", {"100 lives", "30,000 Toman"}},
  };
  for (const auto& [id, product] : kProducts)
    if (productId == id) return product;
  return std::nullopt;
}

void ShowSheet(const std::string& productId, std::function<void(bool paid)> onAnswer) {
  bool headless = Config().GetBool("headless", false);
  bool pays = Config().GetString("bazaar.headless_outcome", "pay") == "pay";
  float seconds = static_cast<float>(Config().GetDouble("bazaar.sheet_seconds", 1));
  // A product the store does not list is still sold (the game may ask for any id), under its id.
  Product product = FindProduct(productId).value_or(Product{productId, ""});
  S().sheet = PurchaseSheet::Open(product.title, product.price, headless, pays, seconds, std::move(onAnswer));
}

}  // namespace store

std::string StoreApp::LedgerPath() { return store::LedgerFile().string(); }

bool StoreApp::IsSheetShowing() { return static_cast<bool>(store::S().sheet); }

bool StoreApp::AnswerSheet(bool pay) {
  PurchaseSheet* sheet = store::S().sheet.Get();
  if (!sheet) return false;
  sheet->Answer(pay);
  return true;
}

bool StoreApp::WaitIdle(int timeoutMilliseconds) {
  return store::S().worker.WaitIdle(std::chrono::milliseconds(timeoutMilliseconds));
}

void StoreApp::Reset() {
  store::State& s = store::S();
  s.worker.Stop();
  ++s.generation;
  s.sheet.Reset();
}

}  // namespace sdk::bazaar
