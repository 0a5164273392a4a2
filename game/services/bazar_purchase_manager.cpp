/*
 * Wraps the store's billing client in coroutines that all share one client object. The init step
 * builds that client from the key in the settings and connects it; the other operations reach it
 * through Client(), which throws until init has created it. Purchase and Consume pass the store's
 * result on unchecked, while the bulk consume interprets each status itself.
 */
#include "game/services/bazar_purchase_manager.h"

#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/settings.h"

namespace game {

using sdk::bazaar::Status;

sdk::bazaar::Payment& BazarPurchaseManager::Client() const {
  if (!payment) throw std::logic_error("BazarPurchaseManager: init has not run, there is no billing client");
  return *payment;
}

namespace {

// The store key as the settings hold it; a value that is no key fails every signature check, so
// that is said once, naming the setting.
sdk::bazaar::SecurityCheck StoreKeyCheck() {
  auto check = sdk::bazaar::SecurityCheck::Enable(engine::Settings::Current().GetString("bazaar.store_key"));
  // Kept for the whole run, so a repeated init with an unusable key warns once. The check is
  // returned either way and init still goes on to connect.
  static bool warned = false;
  if (!warned && !check.HasUsableKey()) {
    warned = true;
    engine::Log::Warning("Setting \"bazaar.store_key\" is not an RSA public key (Base64 of DER); every purchase will "
                         "fail the store's signature check");
  }
  return check;
}

}  // namespace

engine::Task<bool> BazarPurchaseManager::init() {
  auto securityCheck = StoreKeyCheck();
  sdk::bazaar::PaymentConfiguration paymentConfiguration{securityCheck};
  // Stored before connecting: after a failed connection Client() no longer throws, so callers must
  // heed init's result. Running init again replaces the client.
  payment = std::make_shared<sdk::bazaar::Payment>(paymentConfiguration);
  auto result = co_await payment->Connect();
  if (!result) throw std::runtime_error("BazarPurchaseManager: the connection gave no result");
  co_return result->status == Status::Ok;
}

engine::Task<std::optional<std::vector<BazarPurchaseManager::Leftover>>> BazarPurchaseManager::DoConsumePurchasesAsync(
    OwnedListener beforeConsuming) {
  auto owned = co_await Client().GetPurchases(sdk::bazaar::ProductType::All);
  if (!owned) throw std::runtime_error("BazarPurchaseManager: the owned purchases gave no result");
  // Tested before the list, since only an Ok answer must carry one. An Ok answer with an empty
  // list completes with an empty vector, not nullopt.
  if (owned->status != Status::Ok) co_return std::nullopt;
  std::vector<Leftover> tried;
  if (!owned->data) throw std::runtime_error("BazarPurchaseManager: the owned purchases came without a list");
  if (beforeConsuming) beforeConsuming(*owned->data);
  for (const sdk::bazaar::PurchaseInfo& purchase : *owned->data) {
    auto consumed = co_await Client().Consume(purchase.purchaseToken);
    // A missing result counts as not consumed instead of throwing, so the loop goes on: three
    // purchases whose second consume fails give true, false, true.
    tried.push_back({purchase, consumed && consumed->status == Status::Ok});
  }
  co_return tried;
}

// The id is taken by value so that the coroutine frame owns it while suspended; a reference could
// dangle once the caller's string is gone.
engine::Task<sdk::bazaar::ResultRef<sdk::bazaar::PurchaseRef>> BazarPurchaseManager::Purchase(std::string product_id) {
  co_return co_await Client().Purchase(product_id, sdk::bazaar::ProductType::InApp, "");
}

engine::Task<sdk::bazaar::ResultRef<bool>> BazarPurchaseManager::Consume(std::string purchaseToken) {
  co_return co_await Client().Consume(purchaseToken);
}

}  // namespace game
