#pragma once
// The shop's saved record of paid packs between the store and the life counter, so that each
// paid pack adds its lives exactly once, whenever the game stops.

#include <optional>
#include <string>
#include <vector>

#include "game/services/bazar_purchase_manager.h"

namespace game::shop {

/// True for a purchase that may add lives: purchased (purchase state 0) for this game's package.
bool IsOwnPaidPurchase(const sdk::bazaar::PurchaseInfo& purchase);

/// Before the store is asked to consume a paid purchase: records it as pending (paid, its lives
/// not yet added), and saves. A kill after the store consumed it still finds it at the next start.
void RecordPending(const std::string& purchaseToken, const std::string& productId);

/// Before the store start consumes what the store lists as owned: records, in one save, every
/// own paid purchase among them that is neither pending nor granted yet as pending.
void RecordOwnedAsPending(const std::vector<sdk::bazaar::PurchaseInfo>& owned);

/// After the store answered the consume: adds the pack's lives, clears the pending record and
/// remembers the token as granted, in one save. False, with nothing changed, when the purchase is
/// no longer pending (the store start added its lives meanwhile). A token once granted never adds
/// lives again.
bool GrantConsumed(const std::string& purchaseToken, const std::string& productId);

/// Tokens of the pending purchases.
std::vector<std::string> PendingTokens();

/// After the store start consumed what the store listed as owned (`owned`, nullopt when the store
/// could not list): adds, in one save, the lives of the pending purchases it consumed, and of the
/// purchases of `pendingBefore` (taken before the store was asked for its list) that it no longer
/// owns: they were consumed before their lives were saved. No token adds lives twice. Returns the
/// product ids granted.
std::vector<std::string> SettleStoreStart(const std::optional<std::vector<BazarPurchaseManager::Leftover>>& owned,
                                          const std::vector<std::string>& pendingBefore);

}  // namespace game::shop
