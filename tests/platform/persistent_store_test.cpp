/*
 * Runs the key-value save store and the data folder lock against real files. A test writes through
 * a PersistentStore, then judges the outcome from outside: through a reopened store, a separate
 * SQLite connection, the bytes on disk or the captured log. The parameterized suites put something
 * unusable at the save path, or kill a saving process, before they open the store. Closing comes
 * before reopening throughout, because values in a live store's memory prove nothing about the
 * file.
 */
#include "engine/core/persistent_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <thread>

#include "engine/core/data_dir_lock.h"
#include "engine/core/log.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/scratch_disk.h"

namespace {

using engine::LogCapture;
using engine::PersistentStore;
using testing_support::ReadFile;
using testing_support::ScratchDisk;
using testing_support::TempDir;
using testing_support::WriteFile;

// The test framework builds a new fixture for each test, so each one gets its own folder and no
// save file carries over. The parameterized suites derive from it to share the path helpers.
class PersistentStoreTest : public ::testing::Test {
 protected:
  // The stderr switch is set through a static call and outlives the fixture, so TearDown has to
  // turn it back on for the tests that follow.
  void SetUp() override { engine::Log::SetStderr(false); }
  void TearDown() override { engine::Log::SetStderr(true); }

  // Nothing exists at this path at first. Open creates the missing folder itself, but a test that
  // puts a file there beforehand has to create the folder first.
  std::filesystem::path File() const { return dir / "data" / "saves.db"; }

  // Every aside copy of the save file, with its name.
  std::vector<std::filesystem::path> AsideFiles() const {
    std::vector<std::filesystem::path> found;
    // The iterator throws when the folder is missing, so this may be called only once the data
    // folder exists.
    for (const auto& e : std::filesystem::directory_iterator(File().parent_path())) {
      std::string name = e.path().filename().string();
      // rfind with position 0 matches only at the start of the name. The journal companions are
      // left out so that one damaged file counts once, even when its -wal file moved along with
      // it.
      if (name.rfind("saves.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos) {
        found.push_back(e.path());
      }
    }
    return found;
  }

  TempDir dir;
};

// What an independent reader of the file sees: key -> value as text ("i:5", "t:abc").
std::map<std::string, std::string> ReadRaw(const std::filesystem::path& file) {
  std::map<std::string, std::string> rows;
  sqlite3* db = nullptr;
  // A read-only connection cannot create a missing file or alter the one under test, and being
  // separate from the store's it sees only what has been committed.
  EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, typeof(value), value FROM prefs", -1, &s, nullptr),
            SQLITE_OK);
  // The type comes from typeof in the query, so asking for the value as text does not change it:
  // the integer 5 gives "integer" and "5", stored as "i:5". The strings are copied before the next
  // step, which invalidates SQLite's pointers.
  while (sqlite3_step(s) == SQLITE_ROW) {
    std::string type = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    rows[reinterpret_cast<const char*>(sqlite3_column_text(s, 0))] =
        type.substr(0, 1) + ":" + reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
  }
  // The statement goes first, since sqlite3_close refuses to close a connection that still has one
  // open.
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

TEST_F(PersistentStoreTest, ValuesKeepTheirTypeAndMissingKeysReadAsDefaults) {
  PersistentStore store;
  ASSERT_TRUE(store.Open(File()));
  // Reading with a default must not store it: HasKey is still false after GetInt has returned 50.
  EXPECT_EQ(store.GetInt("Lives", 50), 50);
  EXPECT_EQ(store.GetString("LastClaimTime", "0"), "0");
  EXPECT_FALSE(store.HasKey("Lives"));

  store.SetInt("Lives", -3);
  store.SetString("last_open_day", "20240301");
  store.SetString("persian", "حمایت از بازی");
  EXPECT_EQ(store.GetInt("Lives", 50), -3);
  EXPECT_EQ(store.GetString("last_open_day"), "20240301");
  EXPECT_EQ(store.GetString("persian"), "حمایت از بازی");
  // A key read as the other type gives the default, as the game expects.
  EXPECT_EQ(store.GetString("Lives", "none"), "none");
  EXPECT_EQ(store.GetInt("last_open_day", 7), 7);

  // The type belongs to the value, not to the key, so writing text over a number replaces both,
  // and the integer read falls back to its default.
  store.SetString("Lives", "many");
  EXPECT_EQ(store.GetInt("Lives", 1), 1);
  EXPECT_EQ(store.GetString("Lives"), "many");
  store.DeleteKey("Lives");
  EXPECT_FALSE(store.HasKey("Lives"));
  EXPECT_EQ(store.GetInt("Lives", 50), 50);
}

TEST_F(PersistentStoreTest, ReopenSeesSavedWritesOnly) {
  {
    // The scope ends with two writes unsaved. Destroying the store must drop them, so the reopened
    // one sees stage 12 and not 13.
    PersistentStore store;
    ASSERT_TRUE(store.Open(File()));
    store.SetInt("SavedStage", 12);
    // Text made of digits, which must come back as text and not turn into a number on its way
    // through the file.
    store.SetString("LastClaimTime", "-8584923250854775808");
    store.SetInt("Doomed", 1);
    ASSERT_TRUE(store.Save());
    // The key is committed before it is deleted, so the second save has to remove a row that is
    // already in the file, not merely forget a pending write.
    store.DeleteKey("Doomed");
    ASSERT_TRUE(store.Save());
    store.SetInt("SavedStage", 13);
    store.SetInt("Unsaved", 1);
  }
  PersistentStore store;
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(store.GetInt("SavedStage"), 12);
  EXPECT_EQ(store.GetString("LastClaimTime"), "-8584923250854775808");
  EXPECT_FALSE(store.HasKey("Doomed"));
  EXPECT_FALSE(store.HasKey("Unsaved"));

  // Entries come sorted by key, not in the order written: SavedStage was set first but is listed
  // second.
  auto entries = store.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "LastClaimTime");
  EXPECT_EQ(entries[0].type, engine::StoreValueType::Text);
  EXPECT_EQ(entries[1].key, "SavedStage");
  EXPECT_EQ(entries[1].type, engine::StoreValueType::Int);
  EXPECT_EQ(entries[1].intValue, 12);
}

TEST_F(PersistentStoreTest, SaveCommitsAllWritesInOneTransaction) {
  PersistentStore store;
  ASSERT_TRUE(store.Open(File()));
  store.SetInt("Lives", 5);
  ASSERT_TRUE(store.Save());

  store.SetInt("Lives", 55);
  store.SetInt("SavedStage", 2);
  store.SetString("last_open_day", "20240301");
  std::vector<std::map<std::string, std::string>> seenDuringSave;
  // The hook runs inside Save as rows are written and reads the file through another connection.
  // All three readings must still show Lives as 5 alone; a row committed by itself would show up
  // in the next reading.
  store.SetRowWrittenHookForTesting([&](int) { seenDuringSave.push_back(ReadRaw(File())); });
  ASSERT_TRUE(store.Save());

  std::map<std::string, std::string> before{{"Lives", "i:5"}};
  ASSERT_EQ(seenDuringSave.size(), 3u);
  for (const auto& seen : seenDuringSave) EXPECT_EQ(seen, before);
  std::map<std::string, std::string> after{
      {"Lives", "i:55"}, {"SavedStage", "i:2"}, {"last_open_day", "t:20240301"}};
  EXPECT_EQ(ReadRaw(File()), after);
}

TEST_F(PersistentStoreTest, ConcurrentWritersAndReadersLoseNothing) {
  constexpr int Threads = 4;
  constexpr int KeysPerThread = 150;
  {
    PersistentStore store;
    ASSERT_TRUE(store.Open(File()));
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
      threads.emplace_back([&store, t] {
        for (int i = 0; i < KeysPerThread; ++i) {
          // Each thread has its own keys, and the value follows from the key: thread 2 at step 7
          // stores 2007 under "k2_7". The final check can so work out every expected value without
          // shared bookkeeping.
          std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
          if (i % 2) {
            store.SetInt(key, t * 1000 + i);
          } else {
            store.SetString(key, std::to_string(i));
          }
          // These reads only add contention. Their results depend on timing and are not checked.
          store.GetInt("k0_1");
          store.Entries();
          // Each thread saves 15 times, at steps 0, 10 and so on up to 140, while the others keep
          // writing. A write that arrives during a save must stay pending for a later one.
          if (i % 10 == 0) {
            EXPECT_TRUE(store.Save());
          }
        }
      });
    }
    for (auto& t : threads) t.join();
    // Picks up what was written after the last save inside the threads, such as steps 141 to 149.
    ASSERT_TRUE(store.Save());
  }
  // A second store reads the file afresh, so all 600 entries must have reached the disk.
  PersistentStore store;
  ASSERT_TRUE(store.Open(File()));
  ASSERT_EQ(store.Entries().size(), static_cast<size_t>(Threads * KeysPerThread));
  for (int t = 0; t < Threads; ++t) {
    for (int i = 0; i < KeysPerThread; ++i) {
      std::string key = "k" + std::to_string(t) + "_" + std::to_string(i);
      if (i % 2) {
        EXPECT_EQ(store.GetInt(key), t * 1000 + i) << key;
      } else {
        EXPECT_EQ(store.GetString(key), std::to_string(i)) << key;
      }
    }
  }
}

// Writes a file made by `make` at the save path, then expects Open to move it aside intact.
struct DamagedCase {
  const char* name;
  // Called when the folder exists but the save file does not. A plain function pointer is enough,
  // as the lambdas below capture nothing.
  void (*make)(const std::filesystem::path& file);
};

// Without this the test framework would print a parameter as raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// Creates the file when it is missing, as sqlite3_open does by default. A failed ASSERT returns
// from this function only, so the calling test goes on.
void RunSql(const std::filesystem::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// WrongApplicationId and NewerFormat each change one half of the header pair, the id or the
// version. NullKey and NullValue carry id 1414680659 with version 1, so there it is the rows that
// must cause the rejection.
const DamagedCase DamagedCases[] = {
    {"Garbage", [](const std::filesystem::path& f) { WriteFile(f, std::string(5000, 'x')); }},
    {"ForeignDatabase",
     [](const std::filesystem::path& f) { RunSql(f, "CREATE TABLE notes (body TEXT);"); }},
    {"WrongApplicationId",
     [](const std::filesystem::path& f) {
       RunSql(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value ANY) STRICT, WITHOUT ROWID;"
                 "PRAGMA application_id = 7; PRAGMA user_version = 1;");
     }},
    {"NewerFormat",
     [](const std::filesystem::path& f) {
       RunSql(f, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value ANY) STRICT, WITHOUT ROWID;"
                 "PRAGMA application_id = 1414680659; PRAGMA user_version = 2;");
     }},
    // A table without constraints, as another program might write it.
    {"NullKey",
     [](const std::filesystem::path& f) {
       RunSql(f, "CREATE TABLE prefs (key TEXT, value ANY); INSERT INTO prefs VALUES ('Lives', 3), (NULL, 5);"
                 "PRAGMA application_id = 1414680659; PRAGMA user_version = 1;");
     }},
    {"NullValue",
     [](const std::filesystem::path& f) {
       RunSql(f, "CREATE TABLE prefs (key TEXT, value ANY); INSERT INTO prefs VALUES ('Lives', NULL);"
                 "PRAGMA application_id = 1414680659; PRAGMA user_version = 1;");
     }},
    {"OurFileTruncated",
     [](const std::filesystem::path& f) {
       {
         // The 400 values of 200 bytes come to about 80,000 bytes, so cutting the file in half
         // keeps SQLite's header at the start and loses later pages. The inner scope closes the
         // store before its bytes are read.
         PersistentStore store;
         ASSERT_TRUE(store.Open(f));
         for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(200, 'v'));
         ASSERT_TRUE(store.Save());
       }
       std::string bytes = ReadFile(f);
       ASSERT_GT(bytes.size(), 20000u);
       WriteFile(f, bytes.substr(0, bytes.size() / 2));
     }},
};

class DamagedStoreTest : public PersistentStoreTest,
                         public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndTheGameStartsFromDefaults) {
  std::filesystem::create_directories(File().parent_path());
  GetParam().make(File());
  // Taken before Open, which moves the file away from this path.
  std::string original = ReadFile(File());

  // Capturing starts after the file is made, so messages from a store used to make it cannot count
  // towards the single error expected below.
  LogCapture log;
  PersistentStore store;
  // Damage is not a failure to open: the old file is set aside and an empty, writable store takes
  // its place.
  ASSERT_TRUE(store.Open(File()));
  EXPECT_TRUE(store.Entries().empty());
  EXPECT_EQ(store.GetInt("Lives", 50), 50);

  auto aside = AsideFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadFile(aside[0]), original);
  ASSERT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains(File().string()));
  EXPECT_TRUE(log.Contains(aside[0].string()));

  // The replacement must be a sound file too: it saves, opens again, and is not itself moved
  // aside, so the count stays at one.
  store.SetInt("Lives", 10);
  ASSERT_TRUE(store.Save());
  store.Close();
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(store.GetInt("Lives"), 10);
  EXPECT_EQ(AsideFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedStoreTest, ::testing::ValuesIn(DamagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistentStoreTest, DamagedFilesNeverOverwriteEarlierAsideCopies) {
  std::filesystem::create_directories(File().parent_path());
  // The same path is damaged three times, each with its own letter, so that every copy can be told
  // from the others later. The store is destroyed at the end of each round, before the next file
  // is written.
  for (char fill : {'a', 'b', 'c'}) {
    WriteFile(File(), std::string(3000, fill));
    WriteFile(File().string() + "-wal", std::string(100, fill));
    PersistentStore store;
    ASSERT_TRUE(store.Open(File()));
  }
  auto aside = AsideFiles();
  ASSERT_EQ(aside.size(), 3u);
  // Three copies could still hold the same bytes, so the first letters are gathered in a set: an
  // overwritten copy would leave a letter out.
  std::set<std::string> contents;
  for (const auto& f : aside) {
    contents.insert(ReadFile(f).substr(0, 1));
    // The journal went along with its file instead of being replayed or deleted.
    std::string wal = ReadFile(f.string() + "-wal");
    EXPECT_EQ(wal, std::string(100, ReadFile(f)[0])) << f;
  }
  EXPECT_EQ(contents, (std::set<std::string>{"a", "b", "c"}));
}

TEST_F(PersistentStoreTest, EmptyFileIsAFreshStore) {
  std::filesystem::create_directories(File().parent_path());
  // SQLite takes a file of zero bytes as a new database, so this is no damage and nothing is moved
  // aside.
  WriteFile(File(), "");
  LogCapture log;
  PersistentStore store;
  ASSERT_TRUE(store.Open(File()));
  EXPECT_TRUE(AsideFiles().empty());
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
  store.SetInt("Lives", 3);
  EXPECT_TRUE(store.Save());
}

TEST_F(PersistentStoreTest, UnusablePathKeepsTheStoreInMemory) {
  std::filesystem::create_directories(File());  // a directory where the file should be
  LogCapture log;
  PersistentStore store;
  EXPECT_FALSE(store.Open(File()));
  EXPECT_TRUE(log.Contains(File().string()));
  EXPECT_TRUE(AsideFiles().empty());
  store.SetInt("Lives", 4);
  // Save reports success although there is no file behind the store; only the result of Open and
  // the log tell that progress is not kept.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.GetInt("Lives"), 4);
}

TEST_F(PersistentStoreTest, ValuesOfTheWrongTypeForTheirKeyReadAsMissing) {
  std::filesystem::create_directories(File().parent_path());
  {
    // Opened and closed only to create the prefs table, which the hand-written INSERT needs.
    PersistentStore writer;
    ASSERT_TRUE(writer.Open(File()));
  }
  // Stored by hand, as a user editing the file might.
  RunSql(File(), "INSERT INTO prefs VALUES ('Lives', '5'), ('SavedStage', 'abc'), ('last_open_day', 7),"
                 "('UserHasRated_Bazaar', 2.5), ('Free', 'text'), ('LastClaimTime', '0')");
  LogCapture log;
  PersistentStore store;
  // Declared before the file is opened. Lives holds the text '5', which is not converted although
  // it looks like a number, and 2.5 is refused as an integer because it is not whole.
  store.ExpectType("Lives", engine::StoreValueType::Int);
  store.ExpectType("SavedStage", engine::StoreValueType::Int);
  store.ExpectType("last_open_day", engine::StoreValueType::Text);
  store.ExpectType("UserHasRated_Bazaar", engine::StoreValueType::Int);
  store.ExpectType("LastClaimTime", engine::StoreValueType::Text);
  ASSERT_TRUE(store.Open(File()));
  for (const char* key : {"Lives", "SavedStage", "last_open_day", "UserHasRated_Bazaar"}) {
    EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_TRUE(log.Contains("key \"" + std::string(key) + "\" holds")) << key;
  }
  EXPECT_TRUE(log.Has(engine::LogLevel::Warning, "Save file \"" + File().string() +
                                                     "\": key \"Lives\" holds text where a whole number belongs; ignored"));
  EXPECT_EQ(store.GetInt("Lives", 50), 50);
  EXPECT_EQ(store.GetString("Free"), "text") << "keys without a declared type keep either type";
  EXPECT_EQ(store.GetString("LastClaimTime"), "0");
  // Four of the six rows are refused. Free has no declared type, and LastClaimTime holds text as
  // declared, so neither adds a warning.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Warning), 4);
}

TEST_F(PersistentStoreTest, AnotherProgramsWriteLockFailsTheSaveUntilTheNextOne) {
  PersistentStore store;
  ASSERT_TRUE(store.Open(File()));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(File().c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without changing anything.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LogCapture log;
  store.SetInt("Lives", 41);
  EXPECT_FALSE(store.Save());
  EXPECT_TRUE(log.Contains("Saving to \"" + File().string() + "\" failed: database is locked")) << log.Lines().at(0);
  EXPECT_TRUE(log.Contains("the next save tries again"));
  // A failed save loses nothing: the value stays readable in memory and stays pending.
  EXPECT_EQ(store.GetInt("Lives"), 41);

  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  // Nothing is set again after the failure, so this save can write 41 only if the store still
  // counts it as unsaved.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(ReadRaw(File()), (std::map<std::string, std::string>{{"Lives", "i:41"}}));
}

// The file or a journal companion replaced by something the game must not follow or use.
struct UnsafeCase {
  const char* name;
  // Appended to the whole file name, so "-wal" gives "saves.db-wal".
  const char* replaced;  // suffix of the save file's name
  bool link;             // a symbolic link to a file elsewhere, else a directory
};

void PrintTo(const UnsafeCase& c, std::ostream* os) { *os << c.name; }

class UnsafeFileTest : public PersistentStoreTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeFileTest, IsNamedAndNeitherFollowedNorUsed) {
  const UnsafeCase& c = GetParam();
  std::filesystem::create_directories(File().parent_path());
  std::filesystem::path replaced = File().string() + c.replaced;
  // The target lies outside the data folder and exists, so a store that followed the link would
  // find a real file to open or overwrite.
  std::filesystem::path target = dir / "elsewhere";
  WriteFile(target, "precious");
  if (c.link)
    std::filesystem::create_symlink(target, replaced);
  else
    std::filesystem::create_directory(replaced);

  LogCapture log;
  PersistentStore store;
  EXPECT_FALSE(store.Open(File()));
  // The one error must name the replaced path itself, which for a companion is not the save file.
  ASSERT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("\"" + replaced.string() + "\" is " + (c.link ? "a symbolic link" : "a directory")))
      << log.Lines().at(0);
  EXPECT_TRUE(log.Contains("progress will not be saved"));
  store.SetInt("Lives", 3);
  // The store works in memory from here on, so saving succeeds and must leave the link's target as
  // it was.
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(ReadFile(target), "precious");
  EXPECT_TRUE(AsideFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, UnsafeFileTest,
                         ::testing::Values(UnsafeCase{"LinkedFile", "", true}, UnsafeCase{"LinkedWal", "-wal", true},
                                           UnsafeCase{"LinkedShm", "-shm", true},
                                           UnsafeCase{"LinkedJournal", "-journal", true},
                                           UnsafeCase{"DirectoryWal", "-wal", false},
                                           UnsafeCase{"DirectoryShm", "-shm", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PersistentStoreTest, ALinkInTheFoldersAboveTheFileIsFollowed) {
  // Only the save file and its companions may not be links; a linked folder higher up is ordinary.
  // Open creates "data" beneath the link, so the file is really in real/data, where it is read
  // back directly.
  std::filesystem::create_directories(dir / "real");
  std::filesystem::create_directory_symlink(dir / "real", dir / "home");
  std::filesystem::path file = dir / "home" / "data" / "saves.db";
  LogCapture log;
  {
    PersistentStore store;
    ASSERT_TRUE(store.Open(file)) << testing::PrintToString(log.Lines());
    store.SetInt("Lives", 8);
    ASSERT_TRUE(store.Save());
  }
  EXPECT_EQ(ReadRaw(dir / "real" / "data" / "saves.db"), (std::map<std::string, std::string>{{"Lives", "i:8"}}));
  PersistentStore reader;
  ASSERT_TRUE(reader.OpenReadOnly(file)) << testing::PrintToString(log.Lines());
  EXPECT_EQ(reader.GetInt("Lives"), 8);
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(PersistentStoreTest, ReadOnlyOpenReadsAReadOnlyDiskAndWritesNothing) {
  ScratchDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  std::filesystem::path file = disk.path / "saves.db";
  {
    PersistentStore writer;
    ASSERT_TRUE(writer.Open(file));
    writer.SetInt("Lives", 12);
    writer.SetString("last_open_day", "20240301");
    ASSERT_TRUE(writer.Save());
  }
  // The scope above has closed the writer by now. Linux refuses to make a mounted filesystem
  // read-only while a file on it is open for writing.
  ASSERT_TRUE(disk.MakeReadOnly());

  LogCapture log;
  PersistentStore store;
  ASSERT_TRUE(store.OpenReadOnly(file));
  // The streamed message is evaluated only on failure, when the log holds at least one line, so
  // at(0) cannot throw on an empty log.
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0) << log.Lines().at(0);
  EXPECT_EQ(store.GetInt("Lives"), 12);
  EXPECT_EQ(store.GetString("last_open_day"), "20240301");

  // The writing open cannot use it: one line, and the game goes on in memory.
  PersistentStore player;
  EXPECT_FALSE(player.Open(file));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Cannot open save file \"" + file.string() +
                                                   "\": unable to open database file; progress will not be saved"),
            1);
}

TEST_F(PersistentStoreTest, AFullDiskIsReportedAsFullAndTheNextSaveTriesAgain) {
  ScratchDisk disk;
  if (!disk.Mounted()) GTEST_SKIP() << "needs the right to mount a tmpfs";
  std::filesystem::path file = disk.path / "saves.db";
  PersistentStore store;
  ASSERT_TRUE(store.Open(file));
  // A first save while there is room puts a good file in place, so the failure below comes from
  // saving and not from opening.
  store.SetInt("Lives", 10);
  ASSERT_TRUE(store.Save());

  disk.Fill();
  LogCapture log;
  // About 20,000 bytes of new values, so that the save has to ask the full disk for more space.
  for (int i = 0; i < 20; ++i) store.SetString("pad" + std::to_string(i), std::string(1000, 'p'));
  store.SetInt("Lives", 9);
  EXPECT_FALSE(store.Save());
  ASSERT_EQ(log.CountLevel(engine::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("full")) << log.Lines().at(0);

  disk.Free();
  // No value is set again, so the retry must write everything the failed save left pending, Lives
  // included.
  EXPECT_TRUE(store.Save()) << testing::PrintToString(log.Lines());
  store.Close();
  EXPECT_EQ(ReadRaw(file).at("Lives"), "i:9");

  // Opening on a full disk says so too.
  std::filesystem::remove(file);
  // The file was removed first, so Open has to create a new one, which needs space.
  disk.Fill();
  EXPECT_FALSE(store.Open(file)) << testing::PrintToString(log.Lines());
  EXPECT_TRUE(log.Contains("full")) << log.Lines().back();
}

TEST_F(PersistentStoreTest, OneDataFolderIsLockedByOneGameAtATime) {
  std::filesystem::path data = dir / "data";
  std::string problem;
  // Held by pointer so that reset can destroy it, and so release the lock, while the second one is
  // still alive.
  auto first = std::make_unique<engine::DataDirLock>();
  ASSERT_EQ(first->Acquire(data, problem), engine::DataDirLock::Result::Held) << problem;

  engine::DataDirLock second;
  // Both locks live in one process. A POSIX record lock belongs to the process and would not by
  // itself make this second attempt fail.
  EXPECT_EQ(second.Acquire(data, problem), engine::DataDirLock::Result::InUse);
  EXPECT_EQ(problem, "another running game uses \"" + data.string() + "\"");

  first.reset();
  // The object that was refused can be used again for another attempt.
  EXPECT_EQ(second.Acquire(data, problem), engine::DataDirLock::Result::Held) << problem;
}

TEST_F(PersistentStoreTest, ALinkedLockFileIsNotFollowed) {
  std::filesystem::path data = dir / "data";
  std::filesystem::create_directories(data);
  WriteFile(dir / "elsewhere", "precious");
  std::filesystem::create_symlink(dir / "elsewhere", data / "trapstage.lock");
  engine::DataDirLock lock;
  std::string problem;
  // The result differs from InUse, so a caller can tell a lock file it cannot use from a folder
  // another game holds.
  EXPECT_EQ(lock.Acquire(data, problem), engine::DataDirLock::Result::Unavailable);
  EXPECT_EQ(problem, "\"" + (data / "trapstage.lock").string() + "\": is a symbolic link");
  EXPECT_EQ(ReadFile(dir / "elsewhere"), "precious");
}

// A child process saves, then is killed at a chosen point of a second save; the file must then
// hold exactly the first or exactly the second state.
struct KillCase {
  const char* name;
  // Compared with the row count that the store passes to its hook during the second save.
  int killAfterRow;  // 0: after the second Save has returned
  bool expectNew;
};

void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }

class StoreKillTest : public PersistentStoreTest, public ::testing::WithParamInterface<KillCase> {};

// With 1000 bytes per value this makes about 3 MB in a single transaction.
constexpr int NewRows = 3000;

TEST_P(StoreKillTest, LeavesTheOldOrTheNewState) {
  // The child sends one byte through this pipe when it reaches the kill point, so the parent needs
  // no timing guesses.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // The parent has no store open yet, as a SQLite connection must not be carried across a fork.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    PersistentStore store;
    // _exit skips destructors and exit handlers, so the child never tears down the fixture it
    // copied from the parent. The codes 2 to 5 tell which step failed.
    if (!store.Open(File())) _exit(2);
    store.SetInt("Lives", 5);
    store.SetString("stamp", "old");
    if (!store.Save()) _exit(3);
    store.SetInt("Lives", 6);
    store.SetString("stamp", "new");
    // Enough data that SQLite spills pages into the journal before the commit.
    for (int i = 0; i < NewRows; ++i) store.SetString("pad" + std::to_string(i), std::string(1000, 'p'));
    // pause returns after a handled signal, so it is called in a loop: the child stays exactly at
    // this point until it is killed.
    auto signalAndWait = [&] {
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(4);
      for (;;) pause();
    };
    int killAt = GetParam().killAfterRow;
    // Set after the first save, so its rows do not count. The second save writes 3002 rows: Lives,
    // stamp and 3000 pads. With killAt 0 the hook does not match, and the signal comes once Save
    // has returned.
    store.SetRowWrittenHookForTesting([&](int rows) {
      if (rows == killAt) signalAndWait();
    });
    if (!store.Save()) _exit(5);
    signalAndWait();
  }
  // With the parent's copy of the write end closed, a child that dies early makes the read return
  // 0 instead of blocking forever.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "child ended before the kill point";
  close(ready[0]);
  // SIGKILL cannot be caught, so the child gets no chance to roll back or close the file.
  kill(child, SIGKILL);
  int status = 0;
  // Waiting makes sure the child is gone, and its file locks with it, before the file is opened
  // again.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));

  LogCapture log;
  PersistentStore store;
  // Open has to recover from whatever the killed process left beside the file, and must not take
  // it for damage.
  ASSERT_TRUE(store.Open(File()));
  EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0);
  EXPECT_TRUE(AsideFiles().empty());
  if (GetParam().expectNew) {
    EXPECT_EQ(store.GetInt("Lives"), 6);
    EXPECT_EQ(store.GetString("stamp"), "new");
    EXPECT_EQ(store.Entries().size(), static_cast<size_t>(NewRows + 2));
  } else {
    EXPECT_EQ(store.GetInt("Lives"), 5);
    EXPECT_EQ(store.GetString("stamp"), "old");
    EXPECT_EQ(store.Entries().size(), 2u);
  }
  // The recovered store must accept new writes as well, not only read.
  store.SetInt("Lives", 7);
  EXPECT_TRUE(store.Save());
}

// Row 3002 is the last one before the commit, so even then the old state must survive.
INSTANTIATE_TEST_SUITE_P(Points, StoreKillTest,
                         ::testing::Values(KillCase{"FirstRow", 1, false},
                                           KillCase{"HalfWay", NewRows / 2, false},
                                           KillCase{"LastRow", NewRows + 2, false},
                                           KillCase{"AfterSave", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
