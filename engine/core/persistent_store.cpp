/*
 * Keeps int and text values by key in memory, backed by a SQLite table. Open inspects the file,
 * loads its rows into `values` and keeps the connection; the getters then read memory alone. The
 * setters change `values` at once and note the same change in `pending`, which Save writes in one
 * transaction. Helpers such as OpenFile, LoadValues and WritePending take no lock and rely on
 * their caller holding `mutex`.
 */
#include "engine/core/persistent_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/save_file.h"

namespace engine {

using namespace save_file;

PersistentStore::PersistentStore() = default;

PersistentStore::~PersistentStore() { CloseFile(); }

std::filesystem::path PersistentStore::DefaultDataDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts: "/data" gives "/data/trapstage", while "data" is passed
  // over in favour of HOME.
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "trapstage";
  const char* home = std::getenv("HOME");
  std::string homeDir = home && home[0] ? home : "";
  // HOME unset or empty: the user database is asked instead. Its pw_dir points into `buffer`, so
  // it is copied while that is still in scope.
  if (homeDir.empty()) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found) {
      homeDir = found->pw_dir;
    }
  }
  return std::filesystem::path(homeDir) / ".local" / "share" / "trapstage";
}

// On false no database is open, and the store goes on in memory: the setters and getters still
// work, but nothing reaches a file.
bool PersistentStore::Open(const std::filesystem::path& file) {
  std::lock_guard lock(mutex);
  // Whatever was open before is dropped together with its unsaved changes, so a caller who wants
  // them must Save first.
  CloseFile();
  values.clear();
  pending.clear();
  path.clear();

  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    Log::Error("Cannot create the data directory " + Quoted(file.parent_path()) + ": " +
               ec.message() + "; progress will not be saved");
    return false;
  }

  // Nothing the game keeps in its folder is followed through a link.
  if (std::string unsafe = UnsafeFile(file); !unsafe.empty()) {
    Log::Error("Cannot use save file " + Quoted(file) + ": " + unsafe + "; progress will not be saved");
    return false;
  }

  // Set before the file is opened because LoadValues names it in its warnings; each failure below
  // clears it again.
  path = file;
  std::string problem;
  bool damaged = false;
  if (!OpenFile(file, problem, damaged)) {
    // Only a file that Inspect calls damaged is moved aside. One that is unreadable, or on which
    // SQLite fails later, stays where it is.
    if (!damaged) {
      Log::Error("Cannot open save file " + Quoted(file) + ": " + problem +
                 "; progress will not be saved");
      path.clear();
      return false;
    }
    std::filesystem::path aside = MoveAside(file);
    if (aside.empty()) {
      Log::Error("Save file " + Quoted(file) + " is damaged (" + problem +
                 ") and could not be moved aside: " + std::strerror(errno) +
                 "; progress will not be saved");
      path.clear();
      return false;
    }
    Log::Error("Save file " + Quoted(file) + " is damaged (" + problem + "); moved it to " +
               Quoted(aside) + " and starting from defaults");
    // The second and last try: a failure here ends Open, whatever `damaged` now says.
    if (!OpenFile(file, problem, damaged)) {
      Log::Error("Cannot create save file " + Quoted(file) + ": " + problem +
                 "; progress will not be saved");
      path.clear();
      return false;
    }
  }
  return true;
}

bool PersistentStore::OpenFile(const std::filesystem::path& file, std::string& problem,
                               bool& damaged) {
  // Inspected before the read-write open, so a damaged or unreadable file is never opened for
  // writing here.
  FileState state = Inspect(file, problem);
  damaged = state == FileState::Damaged;
  if (damaged || state == FileState::Unreadable) return false;

  int rc = sqlite3_open_v2(InRealFolder(file).c_str(), &db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; it carries the message and still
    // has to be closed. Without one, only the code can be put into words.
    problem = db ? ErrorText(db) : sqlite3_errstr(rc);
    CloseFile();
    return false;
  }
  // Set before the first statement, so a lock held by another connection is waited for instead of
  // failing at once.
  sqlite3_busy_timeout(db, BusyTimeoutMs);
  auto fail = [&] {
    // Read first, since the ROLLBACK replaces the connection's last error and CloseFile drops the
    // connection. The ROLLBACK's own result is ignored: there may be no transaction to end.
    problem = ErrorText(db);
    Execute("ROLLBACK");
    CloseFile();
    return false;
  };

  // WAL with a synced commit: a finished Save survives even a power cut, and an interrupted one
  // leaves the previous state.
  std::string journal;
  if (QueryText(db, "PRAGMA journal_mode = WAL", journal) != SQLITE_OK || journal != "wal" ||
      !Execute("PRAGMA synchronous = FULL")) {
    return fail();
  }
  // The table and both header numbers go in under one transaction, so an interrupted creation
  // cannot leave a table without its marks.
  if (state == FileState::Fresh) {
    std::string schema = std::string(CreateTable) +
                         "PRAGMA application_id = " + std::to_string(ApplicationId) + ";" +
                         "PRAGMA user_version = " + std::to_string(SchemaVersion) + ";";
    if (!Execute("BEGIN IMMEDIATE") || !Execute(schema.c_str()) || !Execute("COMMIT")) return fail();
  }
  if (!LoadValues()) return fail();
  return true;
}

// Loads a snapshot and closes the file again. The getters serve it afterwards, while a later Save
// finds no database and writes nothing.
bool PersistentStore::OpenReadOnly(const std::filesystem::path& file) {
  std::lock_guard lock(mutex);
  CloseFile();
  values.clear();
  pending.clear();
  path.clear();
  std::string problem;
  if (std::string unsafe = UnsafeFile(file); !unsafe.empty()) {
    problem = unsafe;
  } else {
    FileState state = Inspect(file, problem);
    // Nothing stored yet counts as success, with no values and an empty path.
    if (state == FileState::Fresh) return true;
    int rc = SQLITE_OK;
    if (state == FileState::Ours && (db = OpenForReading(file, problem, rc))) {
      path = file;
      bool loaded = LoadValues();
      // Taken before CloseFile, which sets `db` to null.
      if (!loaded) problem = ErrorText(db);
      CloseFile();
      if (loaded) return true;
    }
  }
  // A load that failed midway may have left some rows behind.
  values.clear();
  path.clear();
  Log::Error("Cannot read save file " + Quoted(file) + ": " + problem);
  return false;
}

// Consulted only while rows are loaded, so it must be called before Open or OpenReadOnly to have
// an effect. A key without an entry accepts both types, and the setters do not check it.
void PersistentStore::ExpectType(std::string_view key, StoreValueType type) {
  std::lock_guard lock(mutex);
  expectedTypes.insert_or_assign(std::string(key), type);
}

// Fills `values` from the open file. A value the store cannot hold, or of the wrong type for
// its key, is left out with a warning. False when SQLite fails.
bool PersistentStore::LoadValues() {
  Statement s = Prepare(db, "SELECT key, value FROM prefs");
  if (!s) return false;
  int rc;
  // A skipped row is not entered in `pending`, so it stays in the file until its key is set or
  // deleted.
  while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
    auto keyText = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
    if (!keyText) return false;  // out of memory: Inspect has ruled NULL keys out
    std::string key = keyText;
    auto expected = expectedTypes.find(key);
    auto wanted = [&](StoreValueType type) { return expected == expectedTypes.end() || expected->second == type; };
    int type = sqlite3_column_type(s.get(), 1);
    std::string held = "a value that is neither a 32-bit integer nor text";
    if (type == SQLITE_INTEGER) {
      int64_t v = sqlite3_column_int64(s.get(), 1);
      // SQLite integers have 64 bits: 3000000000 exceeds the int maximum of 2147483647, so it
      // keeps the first `held` text and is ignored.
      if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
        if (wanted(StoreValueType::Int)) {
          values.insert_or_assign(key, static_cast<int>(v));
          continue;
        }
        held = "a whole number where text belongs";
      }
    } else if (type == SQLITE_TEXT) {
      if (wanted(StoreValueType::Text)) {
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 1));
        // The byte count keeps text that contains a zero byte whole; it is asked after the text,
        // so it measures that same UTF-8 form.
        values.insert_or_assign(key, std::string(text, sqlite3_column_bytes(s.get(), 1)));
        continue;
      }
      held = "text where a whole number belongs";
    }
    Log::Warning("Save file " + Quoted(path) + ": key \"" + key + "\" holds " + held + "; ignored");
  }
  // The loop also ends on an error; only SQLITE_DONE means that every row was seen.
  return rc == SQLITE_DONE;
}

// Does not save: changes still in `pending` are lost. The expected types stay for the next Open.
void PersistentStore::Close() {
  std::lock_guard lock(mutex);
  CloseFile();
  values.clear();
  pending.clear();
  path.clear();
}

void PersistentStore::CloseFile() {
  if (!db) return;
  sqlite3_close_v2(db);
  // Null is how Save and a repeated CloseFile know that no file is open.
  db = nullptr;
}

std::filesystem::path PersistentStore::Path() const {
  std::lock_guard lock(mutex);
  return path;
}

int PersistentStore::GetInt(std::string_view key, int defaultValue) const {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  // A value of the other type is not converted: a key holding the text "12" yields the default,
  // though HasKey is true for it.
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

std::string PersistentStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  if (it == values.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

void PersistentStore::SetInt(std::string_view key, int value) {
  std::lock_guard lock(mutex);
  values.insert_or_assign(std::string(key), value);
  // One entry per key, the latest change winning: setting a key three times before a Save writes
  // one row.
  pending.insert_or_assign(std::string(key), Value(value));
}

void PersistentStore::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(mutex);
  values.insert_or_assign(std::string(key), std::string(value));
  pending.insert_or_assign(std::string(key), Value(std::string(value)));
}

bool PersistentStore::HasKey(std::string_view key) const {
  std::lock_guard lock(mutex);
  return values.find(key) != values.end();
}

void PersistentStore::DeleteKey(std::string_view key) {
  std::lock_guard lock(mutex);
  auto it = values.find(key);
  if (it != values.end()) values.erase(it);
  // An empty optional stands for a deletion. It is noted even when `values` lacks the key, because
  // the file may hold a row that LoadValues skipped.
  pending.insert_or_assign(std::string(key), std::nullopt);
}

bool PersistentStore::Save() {
  std::lock_guard lock(mutex);
  if (pending.empty()) return true;
  if (!db) {
    // With no file to write to, the changes are dropped so that they do not pile up; `values`
    // still has them.
    pending.clear();
    return true;
  }
  // Each step runs only if the one before succeeded. `pending` is cleared only after the COMMIT,
  // which is what lets a failed save be repeated in full.
  if (!Execute("BEGIN IMMEDIATE") || !WritePending() || !Execute("COMMIT")) {
    Log::Error("Saving to " + Quoted(path) + " failed: " + ErrorText(db) +
               "; the file keeps its previous state and the next save tries again");
    Execute("ROLLBACK");
    return false;
  }
  pending.clear();
  return true;
}

bool PersistentStore::WritePending() {
  Statement upsert = Prepare(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)");
  Statement remove = Prepare(db, "DELETE FROM prefs WHERE key = ?1");
  if (!upsert || !remove) return false;
  int rows = 0;
  for (const auto& [key, value] : pending) {
    sqlite3_stmt* s = value ? upsert.get() : remove.get();
    // Both statements are reused from row to row, and SQLite refuses new bindings on one that has
    // been stepped until it is reset.
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (value) {
      if (const int* i = std::get_if<int>(&*value)) {
        sqlite3_bind_int(s, 2, *i);
      } else {
        const std::string& text = std::get<std::string>(*value);
        sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
    }
    // Leaves the transaction open; Save rolls it back. Deleting a key that has no row also ends in
    // SQLITE_DONE.
    if (sqlite3_step(s) != SQLITE_DONE) return false;
    ++rows;
    // Runs inside the open transaction with `mutex` held; for three changes it gets 1, 2 and 3,
    // all before the COMMIT.
    if (rowWrittenHook) rowWrittenHook(rows);
  }
  return true;
}

// Accepts several statements separated by semicolons, as the schema text needs, and stops at the
// first that fails.
bool PersistentStore::Execute(const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::vector<StoreEntry> PersistentStore::Entries() const {
  std::lock_guard lock(mutex);
  std::vector<StoreEntry> entries;
  entries.reserve(values.size());
  for (const auto& [key, value] : values) {
    // Starts as an Int of 0; a text value then changes the type and leaves intValue at 0.
    StoreEntry e{key, StoreValueType::Int, 0, {}};
    if (const int* i = std::get_if<int>(&value)) {
      e.intValue = *i;
    } else {
      e.type = StoreValueType::Text;
      e.textValue = std::get<std::string>(value);
    }
    entries.push_back(std::move(e));
  }
  return entries;
}

// An empty function turns the hook off, as WritePending tests it before each call.
void PersistentStore::SetRowWrittenHookForTesting(std::function<void(int rowsWritten)> hook) {
  std::lock_guard lock(mutex);
  rowWrittenHook = std::move(hook);
}

}  // namespace engine
