/*
 * Passes each call for a saved value to the store bound at that moment, or to one in memory when
 * none is.
 */
#include "engine/platform/player_prefs.h"

#include <atomic>

namespace engine {

namespace {

std::atomic<PersistentStore*> bound{nullptr};

// Built on first use and kept, so values written while nothing is bound stay here; Bind does not
// copy them.
PersistentStore& InMemory() {
  static PersistentStore store;
  return store;
}

}  // namespace

void PlayerPrefs::Bind(PersistentStore* store) { bound.store(store); }

PersistentStore& PlayerPrefs::Store() {
  // Loaded once, so a concurrent Bind(nullptr) cannot slip between the test and the use.
  PersistentStore* store = bound.load();
  return store ? *store : InMemory();
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  return Store().GetInt(key, defaultValue);
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  Store().SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) { return Store().HasKey(key); }

void PlayerPrefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }

bool PlayerPrefs::Save() { return Store().Save(); }

}  // namespace engine
