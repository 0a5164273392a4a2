#pragma once
// Inside the simulated store app: its thread and its ledger of owned purchases. Private to the
// bazaar folder; the billing client is its only user.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sdk::bazaar::store {

/// An owned purchase as the ledger keeps it: the store's JSON text and its signature.
struct SignedPurchase {
  std::string originalJson;
  std::string signature;
};

/// Runs `job` on the store thread once `delaySeconds` have passed since the jobs before it ran.
void Submit(double delaySeconds, std::function<void()> job);
/// Runs `work` on the main thread; what it queues with Submit keeps the store's order.
void OnMainThread(std::function<void()> work);

/// Store thread only. The owned purchases, in the order bought. Throws std::runtime_error (with
/// an error line) when the ledger is a link, not a regular file or too large to be one.
std::vector<SignedPurchase> Owned();
/// Store thread only. Records a new purchase of `productId`, signed, and writes the ledger.
/// Throws std::runtime_error when the signing key is unusable or the ledger cannot be written.
SignedPurchase Buy(const std::string& productId, const std::string& payload);
/// Store thread only. Removes the purchase with this token; false when none is owned. Throws
/// as Owned and Buy do.
bool Consume(const std::string& purchaseToken);

/// A product as the store lists it for sale.
struct Product {
  std::string title;
  std::string price;
};
/// The store's product list entry for `productId`; nullopt for a product it does not list.
std::optional<Product> FindProduct(const std::string& productId);

/// Opens the purchase sheet (main thread); `onAnswer` runs on the main thread with the answer.
void ShowSheet(const std::string& productId, std::function<void(bool paid)> onAnswer);

}  // namespace sdk::bazaar::store
