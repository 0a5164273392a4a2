/*
 * Checks that the static PlayerPrefs calls go to whichever PersistentStore was bound last, and to
 * an in-memory one after Bind(nullptr). The binding is shared by the whole process, so each test
 * sets it before any other call.
 */
#include "engine/platform/player_prefs.h"

#include <gtest/gtest.h>

namespace {

using engine::PersistentStore;
using engine::PlayerPrefs;

TEST(PlayerPrefsTest, UnboundCallsUseAMemoryStore) {
  PlayerPrefs::Bind(nullptr);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerPrefsTest.Lives", 50), 50);
  PlayerPrefs::SetInt("PlayerPrefsTest.Lives", 49);
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerPrefsTest.Lives", 50), 49);
  PlayerPrefs::DeleteKey("PlayerPrefsTest.Lives");
  EXPECT_FALSE(PlayerPrefs::HasKey("PlayerPrefsTest.Lives"));
}

TEST(PlayerPrefsTest, CallsReachTheBoundStoreUntilUnbound) {
  PersistentStore store;
  PlayerPrefs::Bind(&store);
  PlayerPrefs::SetInt("Lives", 3);
  PlayerPrefs::SetString("last_open_day", "20240301");
  EXPECT_EQ(store.GetInt("Lives"), 3);
  EXPECT_EQ(store.GetString("last_open_day"), "20240301");
  EXPECT_EQ(&PlayerPrefs::Store(), &store);

  // Must run before store goes out of scope, or PlayerPrefs would keep pointing at a destroyed
  // local.
  PlayerPrefs::Bind(nullptr);
  EXPECT_FALSE(PlayerPrefs::HasKey("Lives"));
  EXPECT_NE(&PlayerPrefs::Store(), &store);
}

}  // namespace
