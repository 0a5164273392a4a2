/*
 * Connects the game's life packs to the store purchase layer. Start registers the packs with this
 * object as the listener, and OnInitialized then delivers the controller that BuyProduct needs.
 * BuyProduct only starts a purchase: the layer reports the outcome through ProcessPurchase, which
 * adds the lives, or OnPurchaseFailure, and each raises its event. The controller is static, so it
 * outlives a single manager object.
 */
#include "game/services/iap_manager.h"

#include "engine/core/math.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "game/core/persistent_keys.h"
#include "game/core/single_instance.h"
#include "game/services/firebase_init.h"

namespace game {

using namespace sdk::purchasing;

engine::Ref<IAPManager> IAPManager::Instance;
StaticEvent<std::string> IAPManager::OnPurchaseSuccess;
StaticEvent<std::string> IAPManager::OnPurchaseFailed;
std::shared_ptr<IStoreController> IAPManager::storeController;
std::shared_ptr<IExtensionProvider> IAPManager::storeExtensionProvider;

void IAPManager::Bootstrap() { CreateIfMissing(Instance, "IAPManager"); }

void IAPManager::ResetForTesting() {
  storeController.reset();
  storeExtensionProvider.reset();
}

void IAPManager::Awake() { ClaimSingleInstance(Instance, this); }

void IAPManager::Start() { InitializePurchasing(); }

// Initialize was given a reference to this object, and the layer must not call it once the object
// is gone.
void IAPManager::OnDestroy() { UnityPurchasing::Forget(*this); }

void IAPManager::InitializePurchasing() {
  // After a failed initialisation the controller is still null, so calling this again makes a new
  // attempt.
  if (storeController) return;
  auto builder = ConfigurationBuilder::Instance(StandardPurchasingModule::Instance());
  builder.AddProduct(LIVES_25, ProductType::Consumable);
  builder.AddProduct(LIVES_50, ProductType::Consumable);
  builder.AddProduct(LIVES_100, ProductType::Consumable);
  UnityPurchasing::Initialize(*this, builder);
}

// Refusals in this method are only logged; OnPurchaseFailed is raised for failures that the layer
// reports through OnPurchaseFailure.
void IAPManager::BuyProduct(const std::string& productId) {
  if (!storeController) {
    engine::Log::Error("IAP is not initialized.");
    return;
  }
  std::shared_ptr<Product> product = storeController->products().WithID(productId);
  if (product && product->availableToPurchase()) {
    storeController->InitiatePurchase(product);
    return;
  }
  engine::Log::Error("Product not found or unavailable: " + productId);
}

void IAPManager::Buy25Lives() { BuyProduct(LIVES_25); }
void IAPManager::Buy50Lives() { BuyProduct(LIVES_50); }
void IAPManager::Buy100Lives() { BuyProduct(LIVES_100); }

PurchaseProcessingResult IAPManager::ProcessPurchase(const PurchaseEventArgs& e) {
  std::string productId = e.purchasedProduct->definition().id;
  FirebaseInit::LogEventSafe(productId);
  if (productId == LIVES_25) {
    AddLives(50);
  } else if (productId == LIVES_50) {
    AddLives(100);
  } else if (productId == LIVES_100) {
    AddLives(200);
  }
  engine::Log::Info("Purchase Success: " + productId);
  // Raised after AddLives has saved, so a handler that reads the count sees the new total.
  if (OnPurchaseSuccess.HasHandlers()) OnPurchaseSuccess.Raise(productId);
  // Complete tells the layer that the purchase has been delivered, so it must come after the lives
  // are stored.
  return PurchaseProcessingResult::Complete;
}

void IAPManager::AddLives(int amount) {
  // With 30 lives stored and an amount of 50, 80 is written back. A plain int addition could
  // overflow, which is undefined behaviour in C++, hence the clamping helper.
  int total = engine::math::AddClamped(engine::PlayerPrefs::GetInt(PersistentKeys::Lives, 0), amount);
  engine::PlayerPrefs::SetInt(PersistentKeys::Lives, total);
  engine::PlayerPrefs::Save();
  engine::Log::Info("Added " + std::to_string(amount) + " lives. Total: " + std::to_string(total));
}

void IAPManager::OnPurchaseFailure(std::shared_ptr<Product> product, PurchaseFailureReason reason) {
  engine::Log::Error("Purchase Failed: " + product->definition().id + " | " + NameOf(reason));
  if (OnPurchaseFailed.HasHandlers()) OnPurchaseFailed.Raise(product->definition().id);
}

void IAPManager::OnInitialized(std::shared_ptr<IStoreController> controller, std::shared_ptr<IExtensionProvider> extensions) {
  // From here on BuyProduct passes its first check and InitializePurchasing returns early.
  storeController = std::move(controller);
  storeExtensionProvider = std::move(extensions);
  engine::Log::Info("IAP Initialized Successfully");
}

// This is the form the layer calls; the message is dropped and only the reason reaches the log.
void IAPManager::OnInitializeFailed(InitializationFailureReason reason, const std::string&) { OnInitializeFailed(reason); }

void IAPManager::OnInitializeFailed(InitializationFailureReason reason) {
  engine::Log::Error("IAP Initialization Failed: " + NameOf(reason));
}

}  // namespace game
