#pragma once
// The game's listener of the cross-store purchase layer: it registers the three life packs and,
// for every purchase the layer hands over, sends the product id to analytics and adds lives.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/core/static_event.h"
#include "sdk/purchasing/purchasing.h"

namespace game {

/// Single-instance manager on the persistent object "IAPManager". Main thread only; the layer
/// answers on the main thread. This path adds 50, 100 and 200 lives for the three packs.
class IAPManager : public engine::Behaviour, public sdk::purchasing::IStoreListener {
 public:
  /// The live instance; empty until the first is created and once its object is destroyed.
  static engine::Ref<IAPManager> Instance;
  /// Raised with the product id after a purchase was processed, and after one failed.
  static StaticEvent<std::string> OnPurchaseSuccess;
  static StaticEvent<std::string> OnPurchaseFailed;

  /// Creation step: the single-instance rule.
  void Awake() override;
  /// InitializePurchasing.
  void Start() override;
  void OnDestroy() override;

  /// Registers the three packs and starts the layer's initialisation, unless it has reported
  /// initialised already.
  void InitializePurchasing();
  /// Starts the purchase of `productId` when the layer is initialised and has it available.
  void BuyProduct(const std::string& productId);
  void Buy25Lives();
  void Buy50Lives();
  void Buy100Lives();

  void OnInitialized(std::shared_ptr<sdk::purchasing::IStoreController> controller,
                     std::shared_ptr<sdk::purchasing::IExtensionProvider> extensions) override;
  void OnInitializeFailed(sdk::purchasing::InitializationFailureReason reason, const std::string& message) override;
  sdk::purchasing::PurchaseProcessingResult ProcessPurchase(const sdk::purchasing::PurchaseEventArgs& e) override;
  void OnPurchaseFailure(std::shared_ptr<sdk::purchasing::Product> product,
                        sdk::purchasing::PurchaseFailureReason reason) override;
  /// The reason-only form, outside the layer's interface; the layer does not call it.
  void OnInitializeFailed(sdk::purchasing::InitializationFailureReason reason);

  /// Forgets the layer's controller (between tests; it is never cleared in a run).
  static void ResetForTesting();

 private:
  friend void RegisterServiceComponents();

  /// Start-up hook: creates the manager before the first scene when Instance is missing.
  static void Bootstrap();
  /// Adds `amount` to "Lives" (missing reads as 0) and saves at once.
  void AddLives(int amount);

  static std::shared_ptr<sdk::purchasing::IStoreController> storeController;
  static std::shared_ptr<sdk::purchasing::IExtensionProvider> storeExtensionProvider;
  static constexpr const char* LIVES_25 = "p1_25_lives";
  static constexpr const char* LIVES_50 = "p2_50_lives";
  static constexpr const char* LIVES_100 = "p3_100_lives";
};

}  // namespace game
