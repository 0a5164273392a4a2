#pragma once
// The saved key-value state of the game, kept in one SQLite file in the data directory.
//
// File format (SQLite 3, WAL journal):
//   PRAGMA application_id = 1414680659;   -- 0x54525053, "TRPS"
//   PRAGMA user_version   = 1;
//   CREATE TABLE prefs (
//     key   TEXT PRIMARY KEY NOT NULL,
//     value ANY NOT NULL                  -- an INTEGER (32-bit range) or a TEXT, kept as written
//   ) STRICT, WITHOUT ROWID;
// A file whose application_id, user_version or table differ, or that is not SQLite at all, is
// not ours: it is moved aside and the game starts from defaults.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

/// The two kinds of stored value.
enum class StoreValueType { Int, Text };

/// One key of the store with its value, as listed by PersistentStore::Entries.
struct StoreEntry {
  std::string key;
  StoreValueType type;
  int intValue = 0;
  std::string textValue;
};

/// Integer and text values under keys. Writes live in memory (and reads see them) until Save
/// commits all of them in one transaction, so a crash at any moment leaves either the state of
/// the previous Save or that of the new one. Every method may be called from any thread.
/// Without Open the store lives in memory only and Save keeps nothing.
class PersistentStore {
 public:
  PersistentStore();
  ~PersistentStore();
  PersistentStore(const PersistentStore&) = delete;
  PersistentStore& operator=(const PersistentStore&) = delete;

  /// $XDG_DATA_HOME/trapstage, or ~/.local/share/trapstage when that is unset or relative.
  static std::filesystem::path DefaultDataDir();

  /// Opens the file at `path` (creating it and its directory when missing) and loads its values,
  /// replacing what the store held. A damaged or foreign file is renamed to
  /// "<path>.corrupt-YYYYmmdd-HHMMSS" (its -wal and -journal files follow it), with an error line
  /// naming both paths, and a fresh file starts empty. Returns false, with an error line, when no
  /// file can be used at all; the store then stays in memory. Unsaved writes are dropped.
  bool Open(const std::filesystem::path& path);
  /// Loads the values of the file at `path` without ever writing to it or its folder (which may
  /// be read-only); Save then keeps nothing. Returns false, with an error line, when it cannot
  /// be read; a missing file reads as empty.
  bool OpenReadOnly(const std::filesystem::path& path);
  /// Declares that `key` holds values of `type`: a stored value of the other type is then
  /// dropped at Open with a warning, as values of neither type are, so readers see their
  /// default. Call before Open.
  void ExpectType(std::string_view key, StoreValueType type);
  /// Closes the file, dropping unsaved writes; the store is then empty and in memory.
  void Close();
  /// The open file, empty when the store lives in memory.
  std::filesystem::path Path() const;

  /// The integer under `key`, or `defaultValue` when the key is missing or holds text.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// The text under `key`, or `defaultValue` when the key is missing or holds an integer.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  /// Replaces the key's value (of either type) until the next Save writes it.
  void SetInt(std::string_view key, int value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  /// Removes the key; the removal reaches the file with the next Save.
  void DeleteKey(std::string_view key);

  /// Commits every pending write in one transaction and waits until it is on disk. On failure
  /// (error line) the file keeps its previous state, the writes stay pending and false is returned.
  /// Another program holding the write lock fails the save at once instead of stalling the
  /// caller; the next Save tries again.
  bool Save();

  /// Every key with the value that reads see (pending writes included), sorted by key.
  std::vector<StoreEntry> Entries() const;

  /// Called inside Save's transaction after each row written, with the count so far; tests use it
  /// to stop or kill a save half way. Empty by default.
  void SetRowWrittenHookForTesting(std::function<void(int rowsWritten)> hook);

 private:
  using Value = std::variant<int, std::string>;

  bool OpenFile(const std::filesystem::path& path, std::string& problem, bool& damaged);
  void CloseFile();
  bool LoadValues();
  bool Execute(const char* sql);
  bool WritePending();

  mutable std::mutex mutex;
  sqlite3* db = nullptr;
  std::filesystem::path path;
  std::map<std::string, Value, std::less<>> values;
  // Keys written since the last Save: a value to store, or nullopt for a deletion.
  std::map<std::string, std::optional<Value>, std::less<>> pending;
  std::function<void(int)> rowWrittenHook;
  std::map<std::string, StoreValueType, std::less<>> expectedTypes;
};

}  // namespace engine
