// The main menu's store purchases: the store start with its leftover purchases, the three life
// packs with their guards, and the resume guard.

#include <algorithm>
#include <exception>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/player_prefs.h"
#include "engine/render/render.h"
#include "game/core/persistent_keys.h"
#include "game/menus/main_menu.h"

namespace game {
namespace {

using engine::Log;

constexpr int kDefaultLives = 50;

/// Lives a pack adds; 0 for any other product id.
int PackLives(const std::string& productId) {
  if (productId == "p1_25_lives") return 25;
  if (productId == "p2_50_lives") return 50;
  if (productId == "p3_100_lives") return 100;
  return 0;
}

std::string ExceptionText(const std::exception& e) { return engine::DemangledName(typeid(e)) + ": " + e.what(); }

/// Tokens whose lives were added while the store kept them as owned. A damaged value reads as none.
std::vector<std::string> GrantedTokens() {
  auto j = nlohmann::json::parse(engine::PlayerPrefs::GetString(PersistentKeys::GrantedPurchaseTokens, "[]"), nullptr, false);
  std::vector<std::string> tokens;
  if (j.is_array())
    for (const auto& t : j)
      if (t.is_string()) tokens.push_back(t.get<std::string>());
  return tokens;
}

void WriteGrantedTokens(const std::vector<std::string>& tokens) {
  if (tokens.empty()) {
    engine::PlayerPrefs::DeleteKey(PersistentKeys::GrantedPurchaseTokens);
  } else {
    engine::PlayerPrefs::SetString(PersistentKeys::GrantedPurchaseTokens, nlohmann::json(tokens).dump());
  }
}

/// Adds the pack's lives to the counter, all in one save. A purchase the store still owns (its
/// consume failed) is remembered, so that consuming it later adds nothing a second time.
void GrantPack(const std::string& productId, const std::string& purchaseToken, bool consumed) {
  int lives = engine::PlayerPrefs::GetInt(PersistentKeys::Lives, kDefaultLives) + PackLives(productId);
  engine::PlayerPrefs::SetInt(PersistentKeys::Lives, lives);
  if (!consumed) {
    std::vector<std::string> tokens = GrantedTokens();
    tokens.push_back(purchaseToken);
    WriteGrantedTokens(tokens);
  }
  engine::PlayerPrefs::Save();
}

/// A purchase left over from an earlier run was paid for: its lives are added once it is consumed,
/// unless they were added when it was bought.
void GrantLeftovers(const std::vector<BazarPurchaseManager::Leftover>& leftovers) {
  std::vector<std::string> tokens = GrantedTokens();
  std::vector<std::string> granted;
  bool changed = false;
  for (const auto& leftover : leftovers) {
    if (!leftover.consumed) continue;
    auto known = std::find(tokens.begin(), tokens.end(), leftover.purchase.purchaseToken);
    if (known != tokens.end()) {
      tokens.erase(known);
    } else {
      int lives = engine::PlayerPrefs::GetInt(PersistentKeys::Lives, kDefaultLives) + PackLives(leftover.purchase.productId);
      engine::PlayerPrefs::SetInt(PersistentKeys::Lives, lives);
      granted.push_back(leftover.purchase.productId);
    }
    changed = true;
  }
  if (!changed) return;
  WriteGrantedTokens(tokens);
  engine::PlayerPrefs::Save();
  for (const auto& productId : granted) Log::Info("LEFTOVER PURCHASE GRANTED: " + productId);
}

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
      GrantLeftovers(co_await current->DoConsumePurchasesAsync());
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
    if (!result || !result->data) {
      Log::Info("Purchase failed");
    } else {
      // Once paid, the purchase completes even when the menu has gone meanwhile.
      if (self) client = bazarPurchaseManager;
      std::string token = result->data->purchaseToken;
      auto consumed = co_await client->Consume(token);
      if (!consumed) {
        Log::Info("Consume failed");
      } else {
        GrantPack(product_id, token, consumed->status == sdk::bazaar::Status::Ok);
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
