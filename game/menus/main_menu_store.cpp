// The main menu's store purchases: the store start with its leftover purchases, the three life
// packs with their guards, and the resume guard.

#include <exception>
#include <typeinfo>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/render.h"
#include "game/menus/main_menu.h"
#include "game/menus/shop_purchase_records.h"

namespace game {
namespace {

using engine::Log;

std::string ExceptionText(const std::exception& e) { return engine::DemangledName(typeid(e)) + ": " + e.what(); }

}  // namespace

engine::Task<void> MainMenu::init_bazar() {
  engine::Ref<MainMenu> self(this);
  Log::Info("init bazar start");
  auto client = std::make_shared<BazarPurchaseManager>();
  bazarPurchaseManager = client;
  try {
    Log::Info("before init");
    Log::Info("before init");
    bool ok = co_await client->init();
    // The menu may have gone with its scene meanwhile; the store's work still counts.
    Log::Info(std::string("after init: ") + (ok ? "True" : "False"));
    Log::Info("after init");
    if (ok) {
      Log::Info("true");
      if (self) did_initial_bazar = true;
      // A purchase that reconnected meanwhile put its own client in the field: use that one.
      auto current = self ? bazarPurchaseManager : client;
      // Taken before the store lists what it owns: a pending purchase missing from that list was
      // consumed in an earlier run that stopped before adding its lives.
      std::vector<std::string> pendingBefore = shop::PendingTokens();
      // Each owned purchase is saved as pending before its consume: a kill between the consume and
      // the lives still finds it at the next start.
      auto owned = co_await current->DoConsumePurchasesAsync(shop::RecordOwnedAsPending);
      for (const auto& productId : shop::SettleStoreStart(owned, pendingBefore))
        Log::Info("LEFTOVER PURCHASE GRANTED: " + productId);
    } else {
      Log::Info("false");
    }
  } catch (const std::exception& e) {
    Log::Error("INIT ERROR: " + ExceptionText(e));
  }
}

engine::Task<void> MainMenu::PurchaseAsync(std::string product_id) {
  engine::Ref<MainMenu> self(this);
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  co_await engine::Delay(200);
  if (!self) co_return;

  if (!did_initial_bazar) {
    Log::Info("REINIT BAZAR BEFORE PURCHASE");
    try {
      auto client = std::make_shared<BazarPurchaseManager>();
      bazarPurchaseManager = client;
      bool ok = co_await client->init();
      if (!self) co_return;
      if (!ok) {
        Log::Error("REINIT FAILED");
        co_return;
      }
      did_initial_bazar = true;
      Log::Info("REINIT SUCCESS");
    } catch (const std::exception& e) {
      Log::Error("REINIT ERROR: " + ExceptionText(e));
      co_return;
    }
  }

  if (purchaseInProgress || resumeGuard) {
    Log::Info("BLOCKED PURCHASE (duplicate/resume)");
    co_return;
  }
  purchaseInProgress = true;
  try {
    auto client = bazarPurchaseManager;
    auto result = co_await client->Purchase(product_id);
    if (!result || !result->data || !shop::IsOwnPaidPurchase(*result->data)) {
      Log::Info("Purchase failed");
    } else {
      // Once paid, the purchase completes even when the menu has gone meanwhile.
      if (self) client = bazarPurchaseManager;
      std::string token = result->data->purchaseToken;
      shop::RecordPending(token, product_id);
      auto consumed = co_await client->Consume(token);
      if (!consumed) {
        Log::Info("Consume failed");
      } else {
        shop::GrantConsumed(token, product_id);
        if (self && purchasePanel) purchasePanel->SetActive(true);
        Log::Info("PURCHASE SUCCESS");
      }
    }
  } catch (const std::exception& e) {
    Log::Error(ExceptionText(e));
  }
  if (self) purchaseInProgress = false;
}

void MainMenu::OnApplicationPause(bool pause) {
  Log::Info(std::string("PAUSE: ") + (pause ? "True" : "False"));
  if (pause) {
    resumeGuard = true;
  } else {
    StartCoroutine(ResetResumeGuard());
  }
}

engine::Routine MainMenu::ResetResumeGuard() {
  co_await engine::Seconds{0.5f};
  resumeGuard = false;
  Log::Info("Resume guard cleared");
}

}  // namespace game
