#pragma once
// Process-wide access to the saved key-value state, for game code.

#include <string>
#include <string_view>

#include "engine/core/persistent_store.h"

namespace engine {

/// Forwards to the bound PersistentStore (see that class for the contracts). With none bound it
/// uses a process-wide store kept in memory, so game code runs in unit tests without a file.
/// Callable from any thread.
struct PlayerPrefs {
  /// Makes `store` the target of every call; nullptr goes back to the in-memory store. The
  /// caller keeps `store` alive until it unbinds it.
  static void Bind(PersistentStore* store);
  /// The store calls go to now.
  static PersistentStore& Store();

  static int GetInt(std::string_view key, int defaultValue = 0);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static void SetInt(std::string_view key, int value);
  static void SetString(std::string_view key, std::string_view value);
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  /// Commits the pending writes; false (with an error line) when they could not be written.
  static bool Save();
};

}  // namespace engine
