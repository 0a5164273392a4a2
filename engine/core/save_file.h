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
// A second copy of the game may hold the write lock for a moment.
constexpr int BusyTimeoutMs = 5000;

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

/// A prepared statement, or null when SQLite refuses the text.
Statement Prepare(sqlite3* db, const char* sql);
/// Runs a query of one value (a pragma or a count); returns the SQLite result code.
int QueryText(sqlite3* db, const char* sql, std::string& out);
int QueryInt(sqlite3* db, const char* sql, int64_t& out);
/// True for result codes that mean the file is not a sound database.
bool IsDamage(int rc);

enum class FileState { Fresh, Ours, Damaged, Unreadable };
/// Judges an existing file without changing it; `problem` says what is wrong with it.
FileState Inspect(const std::filesystem::path& file, std::string& problem);

std::string Quoted(const std::filesystem::path& p);
/// Moves the damaged file and its journal companions to a fresh name; returns that name, or
/// an empty path when the main file could not be moved.
std::filesystem::path MoveAside(const std::filesystem::path& path);

}  // namespace engine::save_file
