#include "game/menus/shop_purchase_records.h"

#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/settings.h"
#include "engine/platform/player_prefs.h"
#include "game/core/persistent_keys.h"

namespace game::shop {
namespace {

using engine::PlayerPrefs;

constexpr int kDefaultLives = 50;

/// A saved JSON text; missing reads as null, and so does a damaged one, with a warning naming it.
nlohmann::json ReadJson(const char* key, nlohmann::json::value_t expected) {
  std::string text = PlayerPrefs::GetString(key, "");
  if (text.empty()) return nullptr;
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.type() == expected) return j;
  engine::Log::Warning(std::string("Saved \"") + key + "\" is damaged; ignored");
  return nullptr;
}

/// Lives a pack adds; 0 for any other product id.
int PackLives(const std::string& productId) {
  if (productId == "p1_25_lives") return 25;
  if (productId == "p2_50_lives") return 50;
  if (productId == "p3_100_lives") return 100;
  return 0;
}

void AddLives(const std::string& productId) {
  PlayerPrefs::SetInt(PersistentKeys::Lives,
                      engine::math::AddClamped(PlayerPrefs::GetInt(PersistentKeys::Lives, kDefaultLives), PackLives(productId)));
}

/// The saved bookkeeping: purchases pending (paid, lives not added; token to product id) and
/// the tokens of every purchase whose lives were added.
struct Records {
  std::map<std::string, std::string> pending;
  std::vector<std::string> granted;

  static Records Load() {
    Records r;
    nlohmann::json pending = ReadJson(PersistentKeys::PendingPurchases, nlohmann::json::value_t::object);
    if (pending.is_object())
      for (const auto& [token, productId] : pending.items())
        if (productId.is_string()) r.pending[token] = productId.get<std::string>();
    nlohmann::json granted = ReadJson(PersistentKeys::GrantedPurchaseTokens, nlohmann::json::value_t::array);
    if (granted.is_array())
      for (const auto& token : granted)
        if (token.is_string()) r.granted.push_back(token.get<std::string>());
    return r;
  }

  /// Writes both keys (an empty one is removed); the caller saves.
  void Write() const {
    if (pending.empty()) {
      PlayerPrefs::DeleteKey(PersistentKeys::PendingPurchases);
    } else {
      PlayerPrefs::SetString(PersistentKeys::PendingPurchases, nlohmann::json(pending).dump());
    }
    if (granted.empty()) {
      PlayerPrefs::DeleteKey(PersistentKeys::GrantedPurchaseTokens);
    } else {
      PlayerPrefs::SetString(PersistentKeys::GrantedPurchaseTokens, nlohmann::json(granted).dump());
    }
  }

  bool WasGranted(const std::string& token) const {
    return std::find(granted.begin(), granted.end(), token) != granted.end();
  }

  /// Adds the pack's lives unless this token added them before; true when it adds them now.
  bool Grant(const std::string& token, const std::string& productId) {
    if (WasGranted(token)) return false;
    AddLives(productId);
    granted.push_back(token);
    return true;
  }
};

}  // namespace

bool IsOwnPaidPurchase(const sdk::bazaar::PurchaseInfo& purchase) {
  return purchase.purchaseState == 0 && purchase.packageName == engine::Settings::Current().GetString("package_id");
}

void RecordPending(const std::string& purchaseToken, const std::string& productId) {
  Records r = Records::Load();
  r.pending[purchaseToken] = productId;
  r.Write();
  PlayerPrefs::Save();
}

void RecordOwnedAsPending(const std::vector<sdk::bazaar::PurchaseInfo>& owned) {
  Records r = Records::Load();
  bool changed = false;
  for (const auto& purchase : owned) {
    if (!IsOwnPaidPurchase(purchase) || r.WasGranted(purchase.purchaseToken)) continue;
    changed |= r.pending.emplace(purchase.purchaseToken, purchase.productId).second;
  }
  if (!changed) return;
  r.Write();
  PlayerPrefs::Save();
}

bool GrantConsumed(const std::string& purchaseToken, const std::string& productId) {
  Records r = Records::Load();
  if (!r.pending.erase(purchaseToken)) return false;
  r.Grant(purchaseToken, productId);
  r.Write();
  PlayerPrefs::Save();
  return true;
}

std::vector<std::string> PendingTokens() {
  std::vector<std::string> tokens;
  for (const auto& [token, productId] : Records::Load().pending) tokens.push_back(token);
  return tokens;
}

std::vector<std::string> SettleStoreStart(const std::optional<std::vector<BazarPurchaseManager::Leftover>>& owned,
                                          const std::vector<std::string>& pendingBefore) {
  // Without the store's list nothing tells a consumed purchase from an owned one.
  if (!owned) return {};
  Records r = Records::Load();
  std::vector<std::string> granted;
  bool changed = false;
  auto settle = [&](const std::string& token) {
    auto it = r.pending.find(token);
    if (it == r.pending.end()) return;
    if (r.Grant(token, it->second)) granted.push_back(it->second);
    r.pending.erase(it);
    changed = true;
  };
  std::set<std::string> ownedTokens;
  for (const auto& leftover : *owned) {
    ownedTokens.insert(leftover.purchase.purchaseToken);
    if (leftover.consumed) settle(leftover.purchase.purchaseToken);
  }
  // A pending purchase the store no longer lists was consumed before its lives were saved; one
  // still listed stays pending (its consume failed again).
  for (const auto& token : pendingBefore)
    if (!ownedTokens.count(token)) settle(token);
  if (!changed) return {};
  r.Write();
  PlayerPrefs::Save();
  return granted;
}

}  // namespace game::shop
