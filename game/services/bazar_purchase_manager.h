#pragma once
// The game's client for in-app purchases at the Bazaar store: connect, consume the leftovers,
// buy one product, consume one purchase. It grants nothing and logs nothing; the menu does.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/task.h"
#include "sdk/bazaar/bazaar.h"

namespace game {

/// A plain object the menu creates and keeps. Operations start on the main thread and resume
/// there; errors (an operation before init, a missing result) end the task with an exception.
class BazarPurchaseManager {
 public:
  /// A purchase the store listed as owned and DoConsumePurchasesAsync tried to consume, with
  /// whether the store reported the consume successful.
  struct Leftover {
    sdk::bazaar::PurchaseInfo purchase;
    bool consumed = false;
  };

  /// Creates the billing client with the store key (the setting "bazaar.store_key") and
  /// connects it; true when the connection succeeded.
  engine::Task<bool> init();
  using OwnedListener = std::function<void(const std::vector<sdk::bazaar::PurchaseInfo>&)>;
  /// Consumes, one after another in list order, every purchase the store lists as owned; a
  /// failing consume does not stop the others. `beforeConsuming`, when set, gets the list first.
  /// Completes with what it tried, in order; nullopt when the store could not give its list.
  engine::Task<std::optional<std::vector<Leftover>>> DoConsumePurchasesAsync(OwnedListener beforeConsuming = {});
  /// Buys `product_id`; the store's result, whatever its status.
  engine::Task<sdk::bazaar::ResultRef<sdk::bazaar::PurchaseRef>> Purchase(std::string product_id);
  /// Consumes the purchase with this token; the store's result, whatever its status.
  engine::Task<sdk::bazaar::ResultRef<bool>> Consume(std::string purchaseToken);

 private:
  /// The billing client, throwing when init never ran.
  sdk::bazaar::Payment& Client() const;

  std::shared_ptr<sdk::bazaar::Payment> payment;
};

}  // namespace game
