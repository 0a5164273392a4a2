#pragma once
// The save file on disk: judging an existing file before the store opens it, and moving a
// damaged or foreign one aside. Private to engine/core.

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace engine::save_file {

constexpr int ApplicationId = 0x54525053;  // "TRPS"
constexpr int SchemaVersion = 1;
constexpr const char* CreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT, WITHOUT ROWID;";
// Another program may hold the write lock; a frame never waits long for it, as the next save
// tries again.
constexpr int BusyTimeoutMs = 20;

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

/// A prepared statement, or null when SQLite refuses the text.
Statement Prepare(sqlite3* db, const char* sql);
/// Runs a query of one value (a pragma or a count); returns the SQLite result code.
int QueryText(sqlite3* db, const char* sql, std::string& out);
int QueryInt(sqlite3* db, const char* sql, int64_t& out);
/// SQLite's message for the last failure on `db`; a failure that came from a full disk says so,
/// whatever SQLite made of it ("disk I/O error" when the shared-memory file could not grow).
std::string ErrorText(sqlite3* db);
/// True for result codes that mean the file is not a sound database.
bool IsDamage(int rc);

/// `file` in its folder with every link in the folder's path resolved. SQLite's refusal to
/// follow links covers the whole path, while only the file itself (and its companions) must not
/// be a link: a data folder reached through a linked home directory is a user's own.
std::filesystem::path InRealFolder(const std::filesystem::path& file);

/// A read-only connection to `file` (never following a link). On a read-only medium, where
/// SQLite cannot make the shared-memory file a reader of a WAL database needs, the file is read
/// as it is. Null with `problem` set when it cannot be read at all.
sqlite3* OpenForReading(const std::filesystem::path& file, std::string& problem, int& rc);

enum class FileState { Fresh, Ours, Damaged, Unreadable };
/// Judges an existing file without changing it; `problem` says what is wrong with it.
FileState Inspect(const std::filesystem::path& file, std::string& problem);

std::string Quoted(const std::filesystem::path& p);
/// What is wrong with the save file or one of its journal companions when one of them is a
/// link, a directory or anything but a regular file (nothing is followed): "FILE is a symbolic
/// link". Empty when each is a regular file or missing.
std::string UnsafeFile(const std::filesystem::path& file);
/// Moves the damaged file and its journal companions to a fresh name; returns that name, or
/// an empty path when the main file could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& path);

}  // namespace engine::save_file
