#include "runtime/sqlite_settings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "runtime/log_capture.h"
#include "runtime/testing.h"
#include "tests/runtime/test_files.h"

namespace fps {
namespace {

namespace fs = std::filesystem;

using TempDir = TempFolder;
using testing::read_file;
using testing::write_file;

// Bytes that are no SQLite file: a fixed pseudo-random pattern.
std::string garbage(std::size_t size) {
  std::string bytes(size, '\0');
  // The fixed seed makes equal sizes give equal bytes, so a test can call garbage() again to
  // compare instead of keeping a copy.
  unsigned state = 12345;
  for (char& c : bytes) {
    state = state * 1103515245u + 12345u;
    // Takes bits from the upper half of the state, since the lowest bits of a generator modulo a
    // power of two repeat after very few steps.
    c = static_cast<char>(state >> 16);
  }
  return bytes;
}

// A store file of ours holding enough keys to span many pages.
void make_large_store(const std::string& path) {
  SqliteSettings store(path);
  // 400 values of 300 bytes are about 120,000 bytes, well above the three pages of 4096 bytes that
  // the damage cases ask for.
  for (int i = 0; i < 400; ++i) store.set_string("key_" + std::to_string(i), std::string(300, 'v'));
}

// A valid SQLite database of some other program.
void make_foreign_database(const std::string& path) {
  sqlite3* db = nullptr;
  // An ASSERT in a helper returns from the helper only. The calling test goes on with the failure
  // recorded.
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE scores(player TEXT, points INTEGER);"
                         "INSERT INTO scores VALUES('ann', 12);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// A database carrying our application id and version whose table has another shape: no
// primary key, so a replace would add a second row for a key.
void make_store_of_another_layout(const std::string& path) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE settings(key TEXT, value);"
                         "INSERT INTO settings VALUES('MaxPlayed', 3);"
                         "PRAGMA application_id=1179669331;"  // "FPSS"
                         "PRAGMA user_version=1;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
}

// The log lines other than the "settings: ..." line every write makes: what went wrong.
std::vector<std::string> problems(const LogCapture& log) {
  std::vector<std::string> lines;
  for (const std::string& line : log.lines()) {
    // The colon and space matter: "settings: abcd = 1" is dropped, while a message that starts
    // with "settings store" is kept.
    if (!line.starts_with("settings: ")) lines.push_back(line);
  }
  return lines;
}

class SqliteSettingsTest : public ::testing::Test {
 protected:
  // Hides the free function of the same name inside the fixture, which is why calls that pass a
  // log have to spell out fps::problems.
  std::vector<std::string> problems() const { return fps::problems(log_); }

  // The order of these members counts: log_ refers into capture_, and path_ is built from dir_, so
  // both must come after what they use.
  TempDir dir_;
  ScopedLogCapture capture_;
  LogCapture& log_ = capture_.log();
  std::string path_ = dir_.path() + "/settings.db";
};

TEST_F(SqliteSettingsTest, AbsentKeysReadAsTheirFallback) {
  SqliteSettings store(path_);
  EXPECT_TRUE(store.persistent());
  // Opening alone creates the file, before any value is written.
  EXPECT_TRUE(fs::is_regular_file(path_));
  EXPECT_FALSE(store.has_key("LevelIndex"));
  EXPECT_EQ(store.get_int("LevelIndex"), 0);
  EXPECT_EQ(store.get_int("LevelIndex", -7), -7);
  EXPECT_EQ(store.get_string("StartAppID"), "");
  EXPECT_EQ(store.get_string("StartAppID", "none"), "none");
  store.delete_key("LevelIndex");  // deleting what is not there is no error
  EXPECT_TRUE(problems().empty());
}

// One step of a script for a single key. The kind decides which of the other two fields is used,
// and the helpers below fill the unused one with a neutral value.
struct Write {
  enum Kind { Int, Text, Delete } kind;
  int number;
  std::string text;
};
Write put_int(int number) { return Write{Write::Int, number, ""}; }
Write put_text(std::string text) { return Write{Write::Text, 0, std::move(text)}; }
Write erase() { return Write{Write::Delete, 0, ""}; }

struct KindCase {
  const char* name;
  std::vector<Write> writes;  // applied in order to the key "k"
  bool has;
  int as_int;           // read with fallback 99
  std::string as_text;  // read with fallback "fb"
};

// Every read is checked on the store that wrote and again on a new store object over the
// same file, so the kind of a value survives a restart as well as the value.
TEST_F(SqliteSettingsTest, AKeyHoldsTheLastValueWrittenOfEitherKind) {
  const std::vector<KindCase> cases = {
      {"int", {put_int(5)}, true, 5, "fb"},
      {"text", {put_text("hi")}, true, 99, "hi"},
      {"int over int", {put_int(5), put_int(7)}, true, 7, "fb"},
      {"text over text", {put_text("a"), put_text("b")}, true, 99, "b"},
      {"text over int", {put_int(5), put_text("hi")}, true, 99, "hi"},
      {"int over text", {put_text("hi"), put_int(5)}, true, 5, "fb"},
      {"int, text, int", {put_int(5), put_text("hi"), put_int(6)}, true, 6, "fb"},
      {"zero is a value", {put_int(0)}, true, 0, "fb"},
      {"empty text is a value", {put_text("")}, true, 99, ""},
      {"digits stay text", {put_text("42")}, true, 99, "42"},
      {"smallest int", {put_int(INT_MIN)}, true, INT_MIN, "fb"},
      {"largest int", {put_int(INT_MAX)}, true, INT_MAX, "fb"},
      {"deleted", {put_int(5), erase()}, false, 99, "fb"},
      {"set after delete", {put_text("x"), erase(), put_int(3)}, true, 3, "fb"},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A file per case, named after it, so nothing written by one case can satisfy the next.
    const std::string path = dir_.path() + "/" + std::string(c.name) + ".db";
    {
      SqliteSettings store(path);
      for (const Write& w : c.writes) {
        if (w.kind == Write::Int) store.set_int("k", w.number);
        if (w.kind == Write::Text) store.set_string("k", w.text);
        if (w.kind == Write::Delete) store.delete_key("k");
      }
      EXPECT_EQ(store.has_key("k"), c.has);
      EXPECT_EQ(store.get_int("k", 99), c.as_int);
      EXPECT_EQ(store.get_string("k", "fb"), c.as_text);
    }
    // The first store has been closed by the end of the block above, so these answers come from
    // the file and not from anything the writer still held.
    SqliteSettings reopened(path);
    EXPECT_EQ(reopened.has_key("k"), c.has);
    EXPECT_EQ(reopened.get_int("k", 99), c.as_int);
    EXPECT_EQ(reopened.get_string("k", "fb"), c.as_text);
  }
  EXPECT_TRUE(problems().empty());
}

TEST_F(SqliteSettingsTest, TextsRoundTripByteForByte) {
  const std::vector<std::string> texts = {
      "",
      "ca-app-pub-3940256099942544~3347511713",
      "\xC3\x9Cn\xC3\xAF"
      "c\xC3\xB8"
      "d\xC3\xA9 \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC",
      std::string("before\0after", 12),
      "'); DROP TABLE settings; --",
      "\"quoted\" ?1 :name @x $y %_",
      "\xFF\xFE not UTF-8",
      "line\r\nbreaks\n",
      std::string(200000, 'x'),
  };
  {
    SqliteSettings store(path_);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      // The text is also its own key's suffix, so odd keys are exercised too.
      store.set_string("k" + std::to_string(i) + texts[i].substr(0, 40), texts[i]);
    }
  }
  SqliteSettings store(path_);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string key = "k" + std::to_string(i) + texts[i].substr(0, 40);
    EXPECT_TRUE(store.has_key(key));
    EXPECT_EQ(store.get_string(key, "fb"), texts[i]);
  }
  EXPECT_TRUE(problems().empty());
}

// Keys match exactly: no case folding, no trimming, no prefix or pattern matching.
TEST_F(SqliteSettingsTest, DeletingAKeyRemovesThatKeyOnly) {
  const std::vector<std::string> keys = {"key", "Key", "key ", "ke",      "keys",      "k_y",
                                         "ke%", "",    "'",    "LevelNo", "CurLevelNo"};
  for (std::size_t victim = 0; victim < keys.size(); ++victim) {
    SCOPED_TRACE("deleting \"" + keys[victim] + "\"");
    const std::string path = dir_.path() + "/keys" + std::to_string(victim) + ".db";
    SqliteSettings store(path);
    for (std::size_t i = 0; i < keys.size(); ++i) store.set_int(keys[i], static_cast<int>(i) + 1);
    store.delete_key(keys[victim]);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE("key \"" + keys[i] + "\"");
      EXPECT_EQ(store.has_key(keys[i]), i != victim);
      EXPECT_EQ(store.get_int(keys[i], -1), i == victim ? -1 : static_cast<int>(i) + 1);
    }
  }
}

TEST_F(SqliteSettingsTest, DeleteAllEmptiesTheStoreForGood) {
  {
    SqliteSettings store(path_);
    store.set_int("abcd", 1);
    store.set_int("MaxPlayed", 4);
    store.set_string("StartAppID", "205489527");
    store.delete_all();
    EXPECT_FALSE(store.has_key("abcd"));
    EXPECT_FALSE(store.has_key("MaxPlayed"));
    EXPECT_FALSE(store.has_key("StartAppID"));
    store.set_int("abcd", 1);  // the store stays usable after being emptied
  }
  // Reopening shows that the removal reached the file, and that the write made after delete_all()
  // was not swept away with it.
  SqliteSettings store(path_);
  EXPECT_EQ(store.get_int("abcd"), 1);
  EXPECT_FALSE(store.has_key("MaxPlayed"));
  EXPECT_FALSE(store.has_key("StartAppID"));
}

// Two objects over one file at once (a tool next to the game): each sees the other's
// writes at its next read, so no read keeps an old snapshot of the file.
TEST_F(SqliteSettingsTest, TwoStoresOnOneFileSeeEachOthersWrites) {
  SqliteSettings first(path_);
  SqliteSettings second(path_);
  // Makes the second store read before the first one writes, so a snapshot kept from this read
  // would make the next check fail.
  EXPECT_FALSE(second.has_key("Total_Cash"));
  first.set_int("Total_Cash", 500);
  EXPECT_EQ(second.get_int("Total_Cash"), 500);
  second.set_int("Total_Cash", 1000);
  EXPECT_EQ(first.get_int("Total_Cash"), 1000);
  first.delete_all();
  EXPECT_FALSE(second.has_key("Total_Cash"));
  EXPECT_TRUE(problems().empty());
}

TEST_F(SqliteSettingsTest, CreatesMissingParentFolders) {
  // Three folder levels are absent here, so creating just the last one would not be enough.
  const std::string nested = dir_.path() + "/a/b/c/settings.db";
  {
    SqliteSettings store(nested);
    EXPECT_TRUE(store.persistent());
    store.set_int("LevelNo", 3);
  }
  SqliteSettings store(nested);
  EXPECT_EQ(store.get_int("LevelNo"), 3);
  EXPECT_TRUE(problems().empty());
}

// A crash right after the file was created leaves it empty: that is a new store, not
// a damaged one.
TEST_F(SqliteSettingsTest, AnEmptyFileIsANewStore) {
  write_file(path_, "");
  {
    SqliteSettings store(path_);
    store.set_int("abcd", 1);
  }
  SqliteSettings store(path_);
  EXPECT_EQ(store.get_int("abcd"), 1);
  EXPECT_TRUE(problems().empty());
  EXPECT_FALSE(fs::exists(path_ + ".damaged"));
}

// A way to produce a damaged file at a given path. A plain function pointer is enough because the
// lambdas in the table capture nothing.
struct DamageCase {
  const char* name;
  void (*make)(const std::string& path);
};

TEST_F(SqliteSettingsTest, ADamagedFileIsMovedAsideAndAFreshStoreTakesItsPlace) {
  const std::vector<DamageCase> cases = {
      {"garbage bytes", [](const std::string& p) { write_file(p, garbage(10000)); }},
      {"a text file", [](const std::string& p) { write_file(p, "MaxPlayed=3\n"); }},
      {"another program's database", [](const std::string& p) { make_foreign_database(p); }},
      {"our id and version on another table layout", [](const std::string& p) { make_store_of_another_layout(p); }},
      {"overwritten pages",
       [](const std::string& p) {
         make_large_store(p);
         std::string bytes = read_file(p);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         bytes.replace(4096, bytes.size() - 4096, garbage(bytes.size() - 4096));
         write_file(p, bytes);
       }},
      {"truncated file",
       [](const std::string& p) {
         make_large_store(p);
         const std::string bytes = read_file(p);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         write_file(p, bytes.substr(0, bytes.size() / 2));
       }},
  };
  for (const DamageCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.path() + "/" + std::string(c.name) + ".db";
    c.make(path);
    const std::string damaged = read_file(path);
    log_.clear();
    {
      SqliteSettings store(path);
      ASSERT_EQ(log_.lines().size(), 1u);
      const std::string& line = log_.lines()[0];
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      EXPECT_NE(line.find("\"" + path + "\""), std::string::npos) << line;
      EXPECT_NE(line.find("moved it to \"" + path + ".damaged\""), std::string::npos) << line;
      EXPECT_TRUE(read_file(path + ".damaged") == damaged) << "the damaged file was changed";
      EXPECT_TRUE(store.persistent());
      EXPECT_FALSE(store.has_key("key_1"));
      EXPECT_FALSE(store.has_key("MaxPlayed"));
      store.set_int("MaxPlayed", 2);
      EXPECT_EQ(store.get_int("MaxPlayed"), 2);
    }
    log_.clear();
    SqliteSettings reopened(path);
    EXPECT_TRUE(problems().empty());
    EXPECT_EQ(reopened.get_int("MaxPlayed"), 2);
    EXPECT_TRUE(read_file(path + ".damaged") == damaged) << "the damaged file was changed";
  }
}

TEST_F(SqliteSettingsTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
  const std::string first = garbage(5000);
  const std::string second = "second damaged file";
  write_file(path_, first);
  { SqliteSettings store(path_); }
  write_file(path_, second);
  { SqliteSettings store(path_); }
  // The name ".damaged" is taken when the second file arrives, so that one goes to ".damaged.1"
  // and the earlier evidence stays.
  EXPECT_TRUE(read_file(path_ + ".damaged") == first);
  EXPECT_EQ(read_file(path_ + ".damaged.1"), second);
  EXPECT_EQ(log_.lines().size(), 2u);
}

TEST_F(SqliteSettingsTest, AFolderInPlaceOfTheFileIsMovedAside) {
  fs::create_directories(path_);
  // A file inside shows that the folder is moved with its contents rather than deleted and
  // replaced.
  write_file(path_ + "/inside.txt", "kept");
  {
    SqliteSettings store(path_);
    ASSERT_EQ(log_.lines().size(), 1u);
    EXPECT_NE(log_.lines()[0].find("\"" + path_ + "\""), std::string::npos) << log_.lines()[0];
    EXPECT_TRUE(store.persistent());
    store.set_string("StartAppID", "id");
  }
  EXPECT_EQ(read_file(path_ + ".damaged/inside.txt"), "kept");
  SqliteSettings store(path_);
  EXPECT_EQ(store.get_string("StartAppID"), "id");
}

// When no file can be made at all (its folder would have to be where a file is), the
// store still works for this run, in memory, and says so.
TEST_F(SqliteSettingsTest, AnUnusableLocationFallsBackToMemory) {
  // A regular file stands where the parent folder would have to be, so neither creating folders
  // nor moving settings.db aside can help.
  write_file(dir_.path() + "/blocker", "a file, not a folder");
  const std::string path = dir_.path() + "/blocker/settings.db";
  {
    SqliteSettings store(path);
    ASSERT_EQ(log_.lines().size(), 1u);
    const std::string& line = log_.lines()[0];
    EXPECT_NE(line.find("\"" + path + "\""), std::string::npos) << line;
    EXPECT_NE(line.find("in memory"), std::string::npos) << line;
    EXPECT_FALSE(store.persistent());
    store.set_int("MaxPlayed", 1);
    store.set_string("StartAppID", "x");
    EXPECT_EQ(store.get_int("MaxPlayed"), 1);
    EXPECT_EQ(store.get_string("StartAppID"), "x");
    // The rule about kinds holds in memory too: a key holding text gives the integer fallback.
    EXPECT_EQ(store.get_int("StartAppID", 9), 9);
    store.delete_all();
    EXPECT_FALSE(store.has_key("MaxPlayed"));
  }
  EXPECT_EQ(read_file(dir_.path() + "/blocker"), "a file, not a folder");
  SqliteSettings again(path);
  EXPECT_FALSE(again.has_key("MaxPlayed"));
}

TEST_F(SqliteSettingsTest, NoCompletedWriteIsLostWhenTheProcessIsKilled) {
  const testing::KilledChild run = testing::kill_after_reports(300, 0, [this](const std::function<void(int)>& report) {
    // The child: a stream of writes, each reported once the call returned.
    SqliteSettings store(path_);
    for (int i = 0; i < 10000000; ++i) {
      store.set_int("key_" + std::to_string(i), i);
      report(i);
    }
  });
  ASSERT_TRUE(run.started);
  const std::vector<int>& reported = run.reported;
  ASSERT_TRUE(WIFSIGNALED(run.status)) << "the child ended on its own with status " << run.status;
  ASSERT_GE(reported.size(), 300u);

  SqliteSettings store(path_);
  EXPECT_TRUE(problems().empty());  // what the killed process left is a valid store
  std::vector<int> lost;
  for (std::size_t i = 0; i < reported.size(); ++i) {
    ASSERT_EQ(reported[i], static_cast<int>(i));
    if (store.get_int("key_" + std::to_string(i), -1) != static_cast<int>(i)) {
      lost.push_back(static_cast<int>(i));
    }
  }
  EXPECT_TRUE(lost.empty()) << lost.size() << " reported writes missing, first key_"
                            << (lost.empty() ? 0 : lost.front());
}

// The game's session log shows every change of a setting, in the engine's own words.
TEST_F(SqliteSettingsTest, EveryWriteIsLogged) {
  SqliteSettings store(path_);
  store.set_int("abcd", 1);
  store.set_int("Total_Cash", -250);
  store.set_string("StartAppID", "123");
  // Texts are logged in quotes and numbers bare, so an empty text is still visible and "123"
  // cannot be mistaken for a number.
  store.set_string("Empty", "");
  store.delete_key("abcd");
  store.delete_all();
  EXPECT_EQ(log_.lines(), (std::vector<std::string>{
                              "settings: abcd = 1",
                              "settings: Total_Cash = -250",
                              "settings: StartAppID = \"123\"",
                              "settings: Empty = \"\"",
                              "settings: deleted all",
                          }));
}

// A second connection holding a write transaction: another program (a tool) holding the
// file's lock for as long as the test likes.
class LockHolder {
 public:
  explicit LockHolder(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~LockHolder() {
    release();
    sqlite3_close(db_);
  }
  // Writes a key of its own inside the transaction.
  void put(const std::string& key, int value) {
    const std::string sql = "INSERT OR REPLACE INTO settings VALUES('" + key + "', " + std::to_string(value) + ")";
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  void release() {
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
};

// What the file itself holds, read past the store: "key=value" per row, in key order.
std::string file_contents(const std::string& path) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  std::string rows;
  sqlite3_stmt* statement = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, quote(value) FROM settings ORDER BY key", -1, &statement, nullptr),
            SQLITE_OK);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    if (!rows.empty()) rows += ' ';
    rows += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    rows += '=';
    rows += reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

TEST_F(SqliteSettingsTest, ChangesMadeWhileAnotherProgramHoldsTheLockAreWrittenOnceItIsFree) {
  SqliteSettings store(path_);
  store.set_int("MaxPlayed", 3);
  store.set_int("LevelNo", 2);
  {
    LockHolder other(path_);
    other.put("ToolKey", 9);
    store.set_int("abcd", 1);
    store.set_string("StartAppID", "123");
    store.delete_key("MaxPlayed");
    store.set_int("LevelNo", 4);
    // Reads see every change at once, though the file holds none of them yet.
    EXPECT_EQ(store.get_int("abcd"), 1);
    EXPECT_EQ(store.get_string("StartAppID"), "123");
    EXPECT_EQ(store.get_int("StartAppID", -1), -1);
    EXPECT_FALSE(store.has_key("MaxPlayed"));
    EXPECT_EQ(store.get_int("LevelNo"), 4);
    EXPECT_EQ(store.keys(), (std::vector<std::string>{"LevelNo", "StartAppID", "abcd"}));
    EXPECT_EQ(store.waiting_changes(), 4u);
    EXPECT_EQ(file_contents(path_), "LevelNo=2 MaxPlayed=3");
    store.poll();  // still locked: nothing changes
    EXPECT_EQ(store.waiting_changes(), 4u);
    const std::vector<std::string> logged = problems();
    ASSERT_EQ(logged.size(), 1u);  // once, not once per change or per attempt
    EXPECT_NE(logged[0].find("cannot write yet (database is locked)"), std::string::npos) << logged[0];
  }
  store.poll();
  EXPECT_EQ(store.waiting_changes(), 0u);
  EXPECT_EQ(file_contents(path_), "LevelNo=4 StartAppID='123' ToolKey=9 abcd=1");
  EXPECT_EQ(problems().back(), "settings store \"" + path_ + "\": wrote the 4 change(s) that were waiting");
  SqliteSettings reopened(path_);
  EXPECT_EQ(reopened.get_int("abcd"), 1);
  EXPECT_EQ(reopened.get_string("StartAppID"), "123");
}

TEST_F(SqliteSettingsTest, ADeleteAllThatWaitsHidesEveryKeyOfTheFile) {
  SqliteSettings store(path_);
  store.set_int("MaxPlayed", 3);
  store.set_int("abcd", 1);
  {
    LockHolder other(path_);
    store.set_int("abcd", 2);
    store.delete_all();
    store.set_int("LevelNo", 5);
    EXPECT_FALSE(store.has_key("MaxPlayed"));
    EXPECT_FALSE(store.has_key("abcd"));
    EXPECT_EQ(store.get_int("abcd", -1), -1);
    EXPECT_EQ(store.get_int("LevelNo"), 5);
    EXPECT_EQ(store.keys(), std::vector<std::string>{"LevelNo"});
    // The delete_all() and the LevelNo written after it. The waiting abcd = 2 came before the
    // delete_all() and no longer counts.
    EXPECT_EQ(store.waiting_changes(), 2u);
  }
  store.poll();
  EXPECT_EQ(store.waiting_changes(), 0u);
  EXPECT_EQ(file_contents(path_), "LevelNo=5");
}

TEST_F(SqliteSettingsTest, WhatCannotBeWrittenByTheEndIsLogged) {
  {
    SqliteSettings store(path_);
    LockHolder other(path_);
    store.set_int("abcd", 1);
    store.set_string("StartAppID", "123");
    store.finish_writes();
    EXPECT_EQ(store.waiting_changes(), 0u);
    EXPECT_EQ(problems().back(),
              "settings store \"" + path_ + "\": could not write before closing: \"StartAppID\", \"abcd\"");
  }
  EXPECT_EQ(file_contents(path_), "");
  // Freed before the end, the last attempt writes them.
  {
    SqliteSettings store(path_);
    LockHolder other(path_);
    store.set_int("abcd", 1);
    other.release();
  }
  EXPECT_EQ(file_contents(path_), "abcd=1");
}

// In a running game the frame loop retries, and a shutdown makes the last attempt.
TEST_F(SqliteSettingsTest, TheRuntimeWritesWaitingChangesBetweenFrames) {
  TempDir folder;
  TestRuntimeOptions options;
  options.persistent_data_path = folder.path();
  const std::string file = folder.path() + "/settings.sqlite";
  {
    BareTestRuntime rt(options);
    {
      LockHolder other(file);
      settings().set_int("abcd", 1);
      rt.step();
      EXPECT_EQ(settings().get_int("abcd"), 1);
      EXPECT_EQ(file_contents(file), "");
    }
    rt.step();
    EXPECT_EQ(file_contents(file), "abcd=1");
    LockHolder other(file);
    settings().set_int("LevelNo", 2);
    other.release();
  }
  EXPECT_EQ(file_contents(file), "LevelNo=2 abcd=1");
}

TEST_F(SqliteSettingsTest, AFileLockedByAnotherProgramAtStartIsWaitedForAndKeepsTheRunsChanges) {
  { SqliteSettings({path_}).set_int("LevelNo", 2); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
  // Exclusive locking mode: the lock, once taken by a write, is held until the connection closes.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; INSERT INTO settings VALUES('ToolKey', 9);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  log_.clear();
  SqliteSettings store(path_);
  const std::vector<std::string> logged = problems();
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "settings store \"" + path_ +
                           "\" is locked by another program (database is locked); its values cannot be read yet, "
                           "changes are kept and written as soon as it is free");
  EXPECT_TRUE(store.persistent());
  store.set_int("MaxPlayed", 5);
  EXPECT_EQ(store.get_int("MaxPlayed"), 5);
  store.poll();
  EXPECT_EQ(store.waiting_changes(), 1u);
  EXPECT_EQ(problems().size(), 1u);  // said once
  sqlite3_close(other);
  store.poll();
  EXPECT_EQ(store.waiting_changes(), 0u);
  EXPECT_EQ(store.get_int("LevelNo"), 2);  // the file's values read once it is open
  EXPECT_EQ(problems().back(), "settings store \"" + path_ + "\": wrote the 1 change(s) that were waiting");
  EXPECT_EQ(file_contents(path_), "LevelNo=2 MaxPlayed=5 ToolKey=9");
}

// Counts the syncs SQLite asks of the file system, through a VFS that wraps the default one
// and becomes the default while it lives.
class SyncCounter {
 public:
  SyncCounter() {
    base_ = sqlite3_vfs_find(nullptr);
    vfs_ = *base_;
    vfs_.zName = "sync-counter";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pAppData = this;
    vfs_.xOpen = &SyncCounter::open;
    EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
  }
  ~SyncCounter() { sqlite3_vfs_unregister(&vfs_); }
  SyncCounter(const SyncCounter&) = delete;
  SyncCounter& operator=(const SyncCounter&) = delete;
  int syncs() const { return syncs_; }

 private:
  // The wrapper SQLite holds; the real file follows it in the same allocation.
  struct File {
    sqlite3_file base;
    sqlite3_io_methods methods;
    SyncCounter* counter;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_file* real(sqlite3_file* file) { return reinterpret_cast<File*>(file)->real(); }

  // Calls the real file's method M with the same arguments.
  template <auto M>
  struct Forward;
  template <typename R, typename... A, R (*sqlite3_io_methods::*M)(sqlite3_file*, A...)>
  struct Forward<M> {
    static R call(sqlite3_file* file, A... args) { return (real(file)->pMethods->*M)(real(file), args...); }
  };
  template <auto M>
  static void forward(sqlite3_io_methods& methods) {
    if (methods.*M != nullptr) methods.*M = &Forward<M>::call;
  }

  static int open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    auto* self = static_cast<SyncCounter*>(vfs->pAppData);
    auto* wrapped = reinterpret_cast<File*>(file);
    wrapped->counter = self;
    const int rc = self->base_->xOpen(self->base_, name, wrapped->real(), flags, out_flags);
    if (wrapped->real()->pMethods == nullptr) {
      file->pMethods = nullptr;
      return rc;
    }
    sqlite3_io_methods& m = wrapped->methods;
    m = *wrapped->real()->pMethods;
    using IO = sqlite3_io_methods;
    forward<&IO::xClose>(m);
    forward<&IO::xRead>(m);
    forward<&IO::xWrite>(m);
    forward<&IO::xTruncate>(m);
    forward<&IO::xFileSize>(m);
    forward<&IO::xLock>(m);
    forward<&IO::xUnlock>(m);
    forward<&IO::xCheckReservedLock>(m);
    forward<&IO::xFileControl>(m);
    forward<&IO::xSectorSize>(m);
    forward<&IO::xDeviceCharacteristics>(m);
    forward<&IO::xShmMap>(m);
    forward<&IO::xShmLock>(m);
    forward<&IO::xShmBarrier>(m);
    forward<&IO::xShmUnmap>(m);
    forward<&IO::xFetch>(m);
    forward<&IO::xUnfetch>(m);
    m.xSync = [](sqlite3_file* f, int sync_flags) {
      ++reinterpret_cast<File*>(f)->counter->syncs_;
      return real(f)->pMethods->xSync(real(f), sync_flags);
    };
    file->pMethods = &m;
    return rc;
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
  int syncs_ = 0;
};

// A killed app loses nothing (the kill test above); a commit costs no sync of the disk:
// the log is synced only when it is copied into the database.
TEST_F(SqliteSettingsTest, AWriteIsCommittedWithoutSyncingTheDisk) {
  SyncCounter counter;
  SqliteSettings store(path_);
  const int after_open = counter.syncs();
  for (int i = 0; i < 50; ++i) store.set_int("key_" + std::to_string(i), i);
  EXPECT_EQ(counter.syncs(), after_open);
  EXPECT_EQ(file_contents(path_).substr(0, 13), "key_0=0 key_1");
}

// Read-only stores. Each case runs in a child process as an ordinary user, where
// permission bits hold (see run_unprivileged); the child reports what it saw as text.
struct ReadOnlyCase {
  // The name also becomes the folder name of the case, so it has to be unique and usable in a
  // path.
  const char* name;
  bool file_read_only;
  bool folder_read_only;
};

TEST_F(SqliteSettingsTest, AStoreThatCannotBeWrittenIsReadAsItIs) {
  const std::vector<ReadOnlyCase> cases = {
      {"read-only file", true, false},
      {"read-only folder", false, true},
      {"both", true, true},
  };
  for (const ReadOnlyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir_.path() + "/" + c.name;
    const std::string path = folder + "/settings.db";
    {
      SqliteSettings store(path);
      store.set_int("abcd", 1);
      store.set_string("StartAppID", "123");
    }
    const std::string report = testing::run_unprivileged(folder, [&] {
      if (c.file_read_only) fs::permissions(path, fs::perms::owner_read);
      if (c.folder_read_only) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
      }
      log_.clear();
      std::string seen;
      {
        SqliteSettings store(path);
        seen += "persistent=" + std::to_string(store.persistent()) + " writable=" + std::to_string(store.writable()) +
                " abcd=" + std::to_string(store.get_int("abcd")) + " StartAppID=" + store.get_string("StartAppID");
        store.set_int("abcd", 7);
        store.poll();
        seen += " after=" + std::to_string(store.get_int("abcd"));
      }
      for (const std::string& line : fps::problems(log_)) seen += "\n" + line;
      return seen;
    });
    const std::string head = report.substr(0, report.find('\n'));
    EXPECT_EQ(head, "persistent=1 writable=0 abcd=1 StartAppID=123 after=7") << report;
    EXPECT_NE(report.find("\nsettings store \"" + path + "\" cannot be written ("), std::string::npos) << report;
    EXPECT_EQ(report.find("moved"), std::string::npos) << report;
    EXPECT_NE(report.find("could not write before closing: \"abcd\""), std::string::npos) << report;
    // The file is as it was: nothing moved aside, the refused write not in it.
    EXPECT_FALSE(fs::exists(path + ".damaged"));
    EXPECT_EQ(file_contents(path), "StartAppID='123' abcd=1");
  }
}

// A damaged file stays damaged when it is read-only: it is moved aside as any other.
TEST_F(SqliteSettingsTest, ADamagedReadOnlyFileIsStillMovedAside) {
  const std::string folder = dir_.path() + "/damaged";
  fs::create_directories(folder);
  const std::string path = folder + "/settings.db";
  write_file(path, garbage(10000));
  const std::string report = testing::run_unprivileged(folder, [&] {
    fs::permissions(path, fs::perms::owner_read);
    SqliteSettings store(path);
    store.set_int("abcd", 7);
    return "writable=" + std::to_string(store.writable()) + " abcd=" + std::to_string(store.get_int("abcd"));
  });
  EXPECT_EQ(report, "writable=1 abcd=7");
  EXPECT_TRUE(read_file(path + ".damaged") == garbage(10000));
  EXPECT_EQ(file_contents(path), "abcd=7");
}

}  // namespace
}  // namespace fps
