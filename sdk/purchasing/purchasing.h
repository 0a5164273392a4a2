#pragma once
// The cross-store in-app purchase layer as the game sees it, with a simulated store behind it:
// products registered through a configuration builder, initialisation answered through the
// listener, purchases answered through process-purchase or purchase-failed. Every answer is
// delivered on the main thread.

#include <memory>
#include <string>
#include <vector>

namespace sdk::purchasing {

enum class ProductType { Consumable, NonConsumable, Subscription };

enum class InitializationFailureReason { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };
enum class PurchaseFailureReason {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};
enum class PurchaseProcessingResult { Complete, Pending };

/// The names the layer gives its reasons ("PurchasingUnavailable", "UserCancelled", ...).
std::string NameOf(InitializationFailureReason reason);
std::string NameOf(PurchaseFailureReason reason);

struct ProductDefinition {
  std::string id;
  ProductType type = ProductType::Consumable;
};

class Product {
 public:
  explicit Product(ProductDefinition definition, bool available) : def(std::move(definition)), available(available) {}
  const ProductDefinition& definition() const { return def; }
  bool availableToPurchase() const { return available; }

 private:
  ProductDefinition def;
  bool available;
};

/// The registered products.
class ProductCollection {
 public:
  explicit ProductCollection(std::vector<std::shared_ptr<Product>> all) : products(std::move(all)) {}
  /// The product with this id, or null.
  std::shared_ptr<Product> WithID(const std::string& id) const;
  const std::vector<std::shared_ptr<Product>>& all() const { return products; }

 private:
  std::vector<std::shared_ptr<Product>> products;
};

/// What process-purchase receives.
struct PurchaseEventArgs {
  std::shared_ptr<Product> purchasedProduct;
};

/// The store module of the store the build targets.
class StandardPurchasingModule {
 public:
  static StandardPurchasingModule& Instance();
};

/// Products to register for initialisation.
class ConfigurationBuilder {
 public:
  static ConfigurationBuilder Instance(StandardPurchasingModule& module);
  ConfigurationBuilder& AddProduct(const std::string& id, ProductType type);
  const std::vector<ProductDefinition>& Products() const { return products; }

 private:
  std::vector<ProductDefinition> products;
};

/// Buys through the store once initialised.
class IStoreController {
 public:
  virtual ~IStoreController() = default;
  virtual const ProductCollection& products() const = 0;
  /// Starts the store's purchase flow; process-purchase or purchase-failed follows.
  virtual void InitiatePurchase(std::shared_ptr<Product> product) = 0;
};

/// Store-specific extensions; none are offered here.
class IExtensionProvider {
 public:
  virtual ~IExtensionProvider() = default;
};

/// Implemented by the game. Called on the main thread.
class IStoreListener {
 public:
  virtual ~IStoreListener() = default;
  virtual void OnInitialized(std::shared_ptr<IStoreController> controller, std::shared_ptr<IExtensionProvider> extensions) = 0;
  virtual void OnInitializeFailed(InitializationFailureReason reason, const std::string& message) = 0;
  virtual PurchaseProcessingResult ProcessPurchase(const PurchaseEventArgs& e) = 0;
  virtual void OnPurchaseFailure(std::shared_ptr<Product> product, PurchaseFailureReason reason) = 0;
};

/// Settings, read when each answer is made:
///   "iap.delay" (seconds of the run's clock, default 0.3) before each answer;
///   "iap.init_failure" (default ""): the name of an initialisation failure reason to report;
///   "iap.unavailable" (product ids separated by commas, default none): registered but not
///     purchasable;
///   "iap.purchase_outcome" (default "complete"): "complete" processes the purchase, any other
///     text is the name of the failure reason reported instead.
struct UnityPurchasing {
  /// Starts initialisation; the listener's initialised or initialisation-failed callback follows.
  /// The listener must outlive its answers or be forgotten first.
  static void Initialize(IStoreListener& listener, const ConfigurationBuilder& builder);
  /// Drops every answer still due to `listener` (when it is destroyed).
  static void Forget(IStoreListener& listener);
  /// Ids of the products bought so far through the controller, in order (tests).
  static std::vector<std::string> PurchasesStarted();
  /// Drops every pending answer and what was recorded (between tests).
  static void Reset();
};

}  // namespace sdk::purchasing
