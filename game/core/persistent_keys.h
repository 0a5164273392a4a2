#pragma once

#include "engine/core/persistent_store.h"

namespace game {

/// Keys of the saved state in the persistent store. Every writer saves the store at once.
struct PersistentKeys {
    /// Integer life counter; created with 50 by a stage's controller when missing; may go below 0.
    static constexpr const char* Lives = "Lives";
    /// Integer, the next stage to play; readers take 1 when missing.
    static constexpr const char* SavedStage = "SavedStage";
    /// Text, the packed date of the last daily free lives claim; "0" when never claimed.
    static constexpr const char* LastClaimTime = "LastClaimTime";
    /// Text, a JSON list of the purchase tokens whose lives were added while the store still
    /// lists them as owned (their consume failed); the next store start consumes them without
    /// adding lives again. Absent when there are none.
    static constexpr const char* GrantedPurchaseTokens = "GrantedPurchaseTokens";
    /// Text, a JSON object from purchase token to product id of the packs paid for whose lives are
    /// not added yet: saved before the store consumes one, cleared in the save that adds its
    /// lives. The next store start adds the lives of those the store no longer owns. Absent when
    /// there are none.
    static constexpr const char* PendingPurchases = "PendingPurchases";
    /// Integer, 1 once the user rated or declined the rating prompt for good.
    static constexpr const char* UserHasRated_Bazaar = "UserHasRated_Bazaar";
    /// Text, the UTC day ("yyyyMMdd") of the last counted start; empty when never counted.
    static constexpr const char* last_open_day = "last_open_day";
};

/// The type each key holds; a saved value of another type reads as missing (see
/// engine::PersistentStore::ExpectType).
struct PersistentKeyType {
    const char* key;
    engine::StoreValueType type;
};
inline constexpr PersistentKeyType kPersistentKeyTypes[] = {
    {PersistentKeys::Lives, engine::StoreValueType::Int},
    {PersistentKeys::SavedStage, engine::StoreValueType::Int},
    {PersistentKeys::LastClaimTime, engine::StoreValueType::Text},
    {PersistentKeys::PendingPurchases, engine::StoreValueType::Text},
    {PersistentKeys::UserHasRated_Bazaar, engine::StoreValueType::Int},
    {PersistentKeys::last_open_day, engine::StoreValueType::Text},
};

}  // namespace game
