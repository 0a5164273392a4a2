/*
 * Simulates a store whose answers are chosen by settings. Initialize registers the listener and
 * posts an answer that either reports a failure or hands over a Controller; purchases made through
 * that controller are answered by the same delayed route. One State, guarded by its mutex, holds
 * the listeners, the started purchases and a generation number, and an answer is delivered only if
 * its listener and generation still stand.
 */
#include "sdk/purchasing/purchasing.h"

#include <algorithm>
#include <mutex>

#include "engine/core/main_thread_dispatcher.h"
#include "engine/core/settings.h"

namespace sdk::purchasing {
namespace {

const engine::Settings& Config() { return engine::Settings::Current(); }

struct State {
  std::mutex mutex;
  // Listeners that may still be answered; an answer finds its listener here or is dropped.
  std::vector<IStoreListener*> listeners;
  // Ids are recorded when a purchase starts, so those that fail later are listed too.
  std::vector<std::string> purchases;
  // Raised by Reset. It drops answers from before a reset even when the same listener has
  // registered again since.
  unsigned generation = 0;
};

State& S() {
  static State state;
  return state;
}

// Compares the listener by address only and does not dereference it, so the pointer may belong to
// an object destroyed after Forget.
bool Live(IStoreListener* listener, unsigned generation) {
  std::lock_guard lock(S().mutex);
  return generation == S().generation &&
         std::find(S().listeners.begin(), S().listeners.end(), listener) != S().listeners.end();
}

/// Runs `answer` with the listener on the main thread after the layer's delay, unless it was forgotten.
template <class F>
void Answer(IStoreListener* listener, F answer) {
  unsigned generation;
  {
    std::lock_guard lock(S().mutex);
    generation = S().generation;
  }
  // The delay is read now, when the answer is requested; the settings that decide the outcome are
  // read when the answer runs.
  engine::MainThreadDispatcher::Instance().PostAfter(Config().GetDouble("iap.delay", 0.3), [listener, generation, answer] {
    if (Live(listener, generation)) answer(*listener);
  });
}

// Both tables must keep the order of their enums, because positions are cast to reasons and back:
// "UserCancelled" is at index 4 in the purchase table, as in PurchaseFailureReason.
const char* kInitReasons[] = {"PurchasingUnavailable", "NoProductsAvailable", "AppNotKnown"};
const char* kPurchaseReasons[] = {"PurchasingUnavailable", "ExistingPurchasePending", "ProductUnavailable",
                                  "SignatureInvalid",      "UserCancelled",           "PaymentDeclined",
                                  "DuplicateTransaction",  "Unknown"};

PurchaseFailureReason PurchaseReasonNamed(const std::string& name) {
  for (size_t i = 0; i < std::size(kPurchaseReasons); ++i)
    if (name == kPurchaseReasons[i]) return static_cast<PurchaseFailureReason>(i);
  return PurchaseFailureReason::Unknown;
}

class Controller : public IStoreController {
 public:
  Controller(IStoreListener* listener, ProductCollection products) : listener(listener), collection(std::move(products)) {}
  const ProductCollection& products() const override { return collection; }
  void InitiatePurchase(std::shared_ptr<Product> product) override {
    {
      std::lock_guard lock(S().mutex);
      S().purchases.push_back(product->definition().id);
    }
    // The product is captured as a shared pointer and so survives the delay. With the outcome
    // "PaymentDeclined" the listener gets that reason; a text that matches no name, such as
    // "declined", gives Unknown.
    Answer(listener, [product](IStoreListener& l) {
      std::string outcome = Config().GetString("iap.purchase_outcome", "complete");
      if (outcome == "complete") {
        l.ProcessPurchase(PurchaseEventArgs{product});
      } else {
        l.OnPurchaseFailure(product, PurchaseReasonNamed(outcome));
      }
    });
  }

 private:
  IStoreListener* listener;
  ProductCollection collection;
};

}  // namespace

std::string NameOf(InitializationFailureReason reason) { return kInitReasons[static_cast<int>(reason)]; }
std::string NameOf(PurchaseFailureReason reason) { return kPurchaseReasons[static_cast<int>(reason)]; }

std::shared_ptr<Product> ProductCollection::WithID(const std::string& id) const {
  // A linear search; with duplicate ids the first one registered is returned.
  for (const auto& p : products)
    if (p->definition().id == id) return p;
  return nullptr;
}

StandardPurchasingModule& StandardPurchasingModule::Instance() {
  static StandardPurchasingModule module;
  return module;
}

ConfigurationBuilder ConfigurationBuilder::Instance(StandardPurchasingModule&) { return ConfigurationBuilder(); }

ConfigurationBuilder& ConfigurationBuilder::AddProduct(const std::string& id, ProductType type) {
  products.push_back({id, type});
  return *this;
}

void UnityPurchasing::Initialize(IStoreListener& listener, const ConfigurationBuilder& builder) {
  {
    std::lock_guard lock(S().mutex);
    // A listener is entered once, however often it initialises. It stays listed after the answer
    // because its purchases are checked against the same list.
    if (std::find(S().listeners.begin(), S().listeners.end(), &listener) == S().listeners.end())
      S().listeners.push_back(&listener);
  }
  // Copied, since the builder may be gone when the delayed answer runs.
  std::vector<ProductDefinition> definitions = builder.Products();
  Answer(&listener, [definitions](IStoreListener& l) {
    std::string failure = Config().GetString("iap.init_failure");
    // A text that names none of the reasons is ignored, and initialisation succeeds.
    for (size_t i = 0; i < std::size(kInitReasons); ++i)
      if (failure == kInitReasons[i]) return l.OnInitializeFailed(static_cast<InitializationFailureReason>(i), "simulated store: " + failure);
    // The added commas make whole ids match: "a,bc" becomes ",a,bc,", where ",bc," is found but
    // ",b," is not, so product "b" stays available.
    std::string unavailable = "," + Config().GetString("iap.unavailable") + ",";
    std::vector<std::shared_ptr<Product>> products;
    for (const auto& d : definitions)
      products.push_back(std::make_shared<Product>(d, unavailable.find("," + d.id + ",") == std::string::npos));
    l.OnInitialized(std::make_shared<Controller>(&l, ProductCollection(std::move(products))), std::make_shared<IExtensionProvider>());
  });
}

void UnityPurchasing::Forget(IStoreListener& listener) {
  std::lock_guard lock(S().mutex);
  std::erase(S().listeners, &listener);
}

std::vector<std::string> UnityPurchasing::PurchasesStarted() {
  std::lock_guard lock(S().mutex);
  return S().purchases;
}

void UnityPurchasing::Reset() {
  std::lock_guard lock(S().mutex);
  S().listeners.clear();
  S().purchases.clear();
  ++S().generation;
}

}  // namespace sdk::purchasing
