/*
 * Examines SQLite files, opens them for reading and moves unusable ones aside. Inspect goes from
 * cheap checks to costly ones: file type, header bytes, identity numbers, table shape, then
 * SQLite's own check, and stops at the first that settles the state. The query helpers hand back
 * SQLite result codes, and IsDamage separates broken content from a file that merely cannot be
 * read now. MoveAside renames a file together with its journals and never replaces an existing
 * one.
 */
#include "engine/core/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "engine/core/log.h"

namespace engine::save_file {

namespace {

// Renames without ever replacing an existing file.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL is the answer of a file system without this flag. Other errors are final, and errno
  // must survive the return because MoveAside tells a taken name from a real failure by it.
  if (errno != EINVAL) return false;
  // The file system cannot refuse a replacement itself; a hard link can (EEXIST).
  if (link(from.c_str(), to.c_str()) != 0) return false;
  return unlink(from.c_str()) == 0;
}

// Local time to the second, so two files set aside within the same second get the same stamp;
// MoveAside then tells them apart by a number.
std::string AsideStamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

// Returns an empty Statement when the SQL does not compile; the reason can still be read from the
// connection with sqlite3_errmsg.
Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return nullptr;
  }
  return Statement(s);
}

// Reads the first column of the first row. A query that yields no row counts as SQLITE_ERROR, so
// SQLITE_OK guarantees that `out` was set; a NULL column reads as an empty string.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement s(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(s.get());
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
  auto text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
  out = text ? text : "";
  return SQLITE_OK;
}

// Goes through the text form of the value: text without leading digits gives 0, and `out` keeps
// its old value when the query fails.
int QueryInt(sqlite3* db, const char* sql, int64_t& out) {
  std::string text;
  int rc = QueryText(db, sql, text);
  if (rc == SQLITE_OK) out = std::strtoll(text.c_str(), nullptr, 10);
  return rc;
}

// A full disk can also surface as a general I/O error, so the system error is consulted too: "disk
// I/O error" with ENOSPC becomes "the disk is full (disk I/O error)", while a message that already
// says "full" stays as it is.
std::string ErrorText(sqlite3* db) {
  std::string text = sqlite3_errmsg(db);
  bool full = (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC;
  return full && text.find("full") == std::string::npos ? "the disk is full (" + text + ")" : text;
}

// Extended codes keep the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT. Busy, I/O and permission errors give false, so a passing failure
// does not condemn a file.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// SQLITE_OPEN_NOFOLLOW refuses a link anywhere in the path. Resolving the folder alone permits a
// linked data directory while a link in place of the file itself is still refused. If the folder
// cannot be resolved, the path comes back unchanged.
std::filesystem::path InRealFolder(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::canonical(file.has_parent_path() ? file.parent_path() : ".", ec);
  return ec ? file : folder / file.filename();
}

// Returns an open connection that the caller must close, or nullptr with `rc` and `problem` from
// the last attempt. The second attempt, made only after SQLITE_CANTOPEN, declares the file
// immutable, so SQLite needs neither locks nor a -shm file, which it could not create in a
// read-only folder.
sqlite3* OpenForReading(const std::filesystem::path& file, std::string& problem, int& rc) {
  auto attempt = [&](const std::string& name, int extraFlags) -> sqlite3* {
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | extraFlags, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, BusyTimeoutMs);
      int64_t ignored = 0;
      // Opening alone does not read the file yet; this query makes SQLite load the header and
      // schema, so a bad file fails here and not in the caller's first query.
      rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", ignored);
    }
    if (rc == SQLITE_OK) return db;
    // The message belongs to the connection, so it is copied before the close. A failed open
    // usually still leaves a handle to be closed.
    problem = db ? ErrorText(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
  };
  std::string real = InRealFolder(file).string();
  if (sqlite3* db = attempt(real, 0)) return db;
  if ((rc & 0xff) != SQLITE_CANTOPEN) return nullptr;
  std::string uri = "file:";
  // These three characters have a meaning of their own in a URI: "save#1" must be passed as
  // "save%231", or the name would end at the #.
  for (char c : real) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return attempt(uri + "?immutable=1", SQLITE_OPEN_URI);
}

// Judges an existing file without changing it. SQLite only ever reads it here, through a
// read-only connection: a writing one would replay or remove a journal lying next to a file that
// is not ours, and that journal must go aside with the file.
FileState Inspect(const std::filesystem::path& file, std::string& problem) {
  std::error_code ec;
  // The link itself is examined, not its target, so a symbolic link ends as Unreadable. A failed
  // lookup does too, with the system's message.
  auto status = std::filesystem::symlink_status(file, ec);
  if (status.type() == std::filesystem::file_type::not_found) return FileState::Fresh;
  if (status.type() != std::filesystem::file_type::regular) {
    problem = ec ? ec.message() : "not a regular file";
    return FileState::Unreadable;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    problem = std::strerror(errno);
    return FileState::Unreadable;
  }
  char header[16] = {};
  in.read(header, sizeof header);
  // For a missing -wal file file_size returns its largest value and sets `ec`, so the size counts
  // only when `ec` is clear.
  if (in.gcount() == 0) {
    // An empty file is a store that was never written, unless a journal holds its content.
    if (std::filesystem::file_size(file.string() + "-wal", ec) > 0 && !ec) {
      problem = "empty file with a journal";
      return FileState::Damaged;
    }
    return FileState::Fresh;
  }
  // The literal has 15 characters and its closing zero byte, which is part of the 16-byte
  // signature and is compared as well.
  if (in.gcount() < static_cast<std::streamsize>(sizeof header) ||
      std::memcmp(header, "SQLite format 3", sizeof header) != 0) {
    problem = "not an SQLite file";
    return FileState::Damaged;
  }

  int rc = SQLITE_OK;
  sqlite3* db = OpenForReading(file, problem, rc);
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
  if (!db) return IsDamage(rc) ? FileState::Damaged : FileState::Unreadable;
  int64_t objects = 0;
  int64_t appId = 0;
  int64_t version = 0;
  rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA application_id", appId);
  if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", version);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(db);
    return IsDamage(rc) ? FileState::Damaged : FileState::Unreadable;
  }
  // Both numbers are 0 in a new database, so one without tables is a store not yet set up. With a
  // single table and the same zeros it falls through to the next check and is Damaged.
  if (objects == 0 && appId == 0 && version == 0) return FileState::Fresh;
  if (appId != ApplicationId) {
    problem = "not a save file of this game";
    return FileState::Damaged;
  }
  if (version != SchemaVersion) {
    problem = "unknown save format " + std::to_string(version);
    return FileState::Damaged;
  }
  // Compiling the query is enough to show that prefs and both columns exist; no row is read.
  if (!Prepare(db, "SELECT key, value FROM prefs")) {
    problem = std::string("no prefs table: ") + sqlite3_errmsg(db);
    return FileState::Damaged;
  }
  int64_t nulls = 0;
  // The column check says nothing about constraints, so a table built differently could still hold
  // NULLs.
  rc = QueryInt(db, "SELECT count(*) FROM prefs WHERE key IS NULL OR value IS NULL", nulls);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(db);
    return IsDamage(rc) ? FileState::Damaged : FileState::Unreadable;
  }
  if (nulls > 0) {
    problem = "a key or value is NULL";
    return FileState::Damaged;
  }
  std::string verdict;
  // Damage can show up as an error code or as a result row. The row is "ok" for a sound file;
  // otherwise the first finding becomes the problem text.
  rc = QueryText(db, "PRAGMA quick_check", verdict);
  if (rc != SQLITE_OK) {
    problem = sqlite3_errmsg(db);
    return IsDamage(rc) ? FileState::Damaged : FileState::Unreadable;
  }
  if (verdict != "ok") {
    problem = verdict;
    return FileState::Damaged;
  }
  return FileState::Ours;
}

// Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict for "\"" + text.
std::string Quoted(const std::filesystem::path& p) {
  std::string out(1, '"');
  out += p.string();
  out += '"';
  return out;
}

// Checks the file and the companions SQLite may open beside it, and returns a description of the
// first that is neither missing nor a regular file, or an empty string. The type is tested before
// `ec`, since a missing file may set an error too.
std::string UnsafeFile(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    std::filesystem::path p = file.string() + suffix;
    std::error_code ec;
    auto type = std::filesystem::symlink_status(p, ec).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular) continue;
    if (ec) return Quoted(p) + " cannot be examined: " + ec.message();
    const char* what = type == std::filesystem::file_type::symlink     ? "a symbolic link"
                       : type == std::filesystem::file_type::directory ? "a directory"
                                                                       : "not a regular file";
    return Quoted(p) + " is " + what;
  }
  return {};
}

// Tries the stamped name, then the same with -2, -3 and so on up to -999 while names are taken.
// Returns the new path, or an empty one when the rename fails for another reason or no name is
// left.
std::filesystem::path MoveAside(const std::filesystem::path& path) {
  std::string base = path.string() + ".corrupt-" + AsideStamp();
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path aside = n == 1 ? base : base + "-" + std::to_string(n);
    if (!RenameNoReplace(path, aside)) {
      if (errno == EEXIST) continue;
      return {};
    }
    // A journal left next to a fresh file would be replayed into it, so it goes along too.
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
      std::error_code ec;
      std::filesystem::path from = path.string() + suffix;
      if (!std::filesystem::exists(from, ec)) continue;
      // SQLite finds a journal by the database's name plus suffix, so it takes the full new name,
      // number included, and the set stays together.
      std::filesystem::path to = aside.string() + suffix;
      if (!RenameNoReplace(from, to)) {
        Log::Error("Could not move " + Quoted(from) + " to " + Quoted(to) + ": " +
                   std::strerror(errno));
      }
    }
    return aside;
  }
  return {};
}

}  // namespace engine::save_file
