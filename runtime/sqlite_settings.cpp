// The settings store backend: one SQLite file, one table of key -> value.
//
// Layout: table `settings(key TEXT PRIMARY KEY, value)`. The value column has no declared
// type, so SQLite keeps each value exactly as bound: an INTEGER for set_int, a TEXT for
// set_string. The value's own type is the key's kind; reading a key as the other kind
// gives the fallback. The file is marked with our application id and a schema version so
// a foreign database at our path is recognised and moved aside instead of being used.
//
// Durability: WAL journal with synchronous=FULL. Each write is one statement in its own
// (autocommit) transaction, and with FULL the log is synced at every commit, so a write is
// on disk when the call returns: neither a killed process nor a power cut loses it. WAL
// rather than the default rollback journal because a commit costs one sync of the log
// instead of syncing a journal and the database file; a killed process leaves its log
// beside the file and the next open replays it. Where WAL is refused (it needs shared
// memory beside the file), SQLite keeps its rollback journal, which with FULL is just as
// safe, only slower.

#include "runtime/sqlite_settings.h"

#include <sqlite3.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/log.h"
#include "platform/result.h"

namespace fps {
namespace {

constexpr int kApplicationId = 0x46505353;  // "FPSS" in the file header: one of our stores
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;  // another process briefly holding the file (a tool)

struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct ConnectionCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Resets a statement when a call is done with it, so a SELECT never keeps its read
// transaction open between calls (which would stop checkpoints).
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() { sqlite3_reset(statement_); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// Why a file could not be used, and whether the file is at fault (then it is moved
// aside) or only the moment is (another process holds a lock: the file is left alone).
struct OpenFailure {
  std::string reason;
  bool move_aside = true;
};

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

std::string message_of(sqlite3* db, int rc) {
  if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

bool is_busy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

OpenFailure failure_of(sqlite3* db, int rc, const std::string& what) {
  return OpenFailure{what + message_of(db, rc), !is_busy(rc)};
}

// Runs `sql` and keeps the first column of its first row as text (empty when there is
// no row). Returns the SQLite result code, SQLITE_OK on success.
int query_text(sqlite3* db, const char* sql, std::string& out) {
  out.clear();
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  const Statement statement(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(raw, 0);
    if (text != nullptr) {
      out.assign(reinterpret_cast<const char*>(text),
                 static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
    }
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int query_int(sqlite3* db, const char* sql, long long& out) {
  out = 0;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  const Statement statement(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) {
    out = sqlite3_column_int64(raw, 0);
    return SQLITE_OK;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The integrity check's first finding, on one line ("Page 2: ..."); its report can run
// to hundreds of lines, headed by a "*** in database main ***" banner.
std::string first_problem(const std::string& report) {
  std::size_t start = 0;
  std::size_t end = report.find('\n');
  if (report.starts_with("***") && end != std::string::npos) {
    start = end + 1;
    end = report.find('\n', start);
  }
  std::string first = report.substr(start, end == std::string::npos ? end : end - start);
  if (end != std::string::npos) first += " (and more)";
  return first;
}

// Binds a text without copying; the bytes must stay alive until the statement is reset.
// An empty view may carry a null pointer, which SQLite would bind as NULL: bind "" then.
int bind_text(sqlite3_stmt* statement, int index, std::string_view text) {
  const char* bytes = text.data() != nullptr ? text.data() : "";
  return sqlite3_bind_text64(statement, index, bytes, static_cast<sqlite3_uint64>(text.size()),
                             SQLITE_STATIC, SQLITE_UTF8);
}

// A name beside `path` that is free for the damaged file and its journals.
std::string free_damaged_name(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string candidate = path + ".damaged";
  for (int n = 1;; ++n) {
    const bool taken = fs::exists(fs::symlink_status(candidate, ec)) ||
                       fs::exists(fs::symlink_status(candidate + "-wal", ec)) ||
                       fs::exists(fs::symlink_status(candidate + "-journal", ec));
    if (!taken) return candidate;
    candidate = path + ".damaged." + std::to_string(n);
  }
}

// Moves whatever is at `path` (file or folder) to a free ".damaged" name, with the
// journals that belong to it so it can still be opened there. The shared-memory index is
// only a cache of the log and is removed.
Result<std::string> move_aside(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string aside = free_damaged_name(path);
  std::error_code ec;
  fs::rename(path, aside, ec);
  if (ec) return Error{ec.message()};
  for (const char* suffix : {"-wal", "-journal"}) {
    const std::string journal = path + suffix;
    if (fs::exists(fs::symlink_status(journal, ec))) fs::rename(journal, aside + suffix, ec);
  }
  fs::remove(path + "-shm", ec);
  return aside;
}

bool something_at(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace

struct SqliteSettings::Db {
  Connection connection;  // declared first: destroyed after the statements
  Statement get;
  Statement put;
  Statement has;
  Statement remove;
  Statement clear;
  bool in_memory = false;

  // Opens `name` (a file, or ":memory:") as a store, creating the schema when the
  // database is new. Never moves or deletes anything.
  static std::unique_ptr<Db> open(const std::string& name, bool in_memory,
                                  OpenFailure& failure);

 private:
  bool prepare(const char* sql, Statement& out, OpenFailure& failure);
  bool set_up(OpenFailure& failure);
};

bool SqliteSettings::Db::prepare(const char* sql, Statement& out, OpenFailure& failure) {
  sqlite3_stmt* raw = nullptr;
  const int rc =
      sqlite3_prepare_v3(connection.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  if (rc == SQLITE_OK) return true;
  failure = failure_of(connection.get(), rc, "unexpected layout: ");
  return false;
}

bool SqliteSettings::Db::set_up(OpenFailure& failure) {
  sqlite3* db = connection.get();
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (!in_memory && sqlite3_db_readonly(db, "main") == 1) {
    failure = OpenFailure{"the file is read-only", true};
    return false;
  }

  // The first read of the file: "file is not a database" and damaged pages show here.
  std::string check;
  int rc = query_text(db, "PRAGMA quick_check", check);
  if (rc != SQLITE_OK) {
    failure = failure_of(db, rc, "");
    return false;
  }
  if (check != "ok") {
    failure = OpenFailure{"damaged content: " + first_problem(check), true};
    return false;
  }

  long long application_id = 0;
  long long version = 0;
  long long objects = 0;
  if ((rc = query_int(db, "PRAGMA application_id", application_id)) != SQLITE_OK ||
      (rc = query_int(db, "PRAGMA user_version", version)) != SQLITE_OK ||
      (rc = query_int(db, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK) {
    failure = failure_of(db, rc, "");
    return false;
  }

  const bool is_new = objects == 0 && application_id == 0;
  // Checked before anything is changed: a file that is not ours is moved aside untouched.
  if (!is_new && application_id != kApplicationId) {
    failure = OpenFailure{"not a settings store (a database of another program)", true};
    return false;
  }
  if (!is_new && version != kSchemaVersion) {
    failure =
        OpenFailure{"settings store of unknown version " + std::to_string(version), true};
    return false;
  }

  std::string mode;  // "wal", or the rollback journal where WAL is refused
  rc = query_text(db, "PRAGMA journal_mode=WAL", mode);  // outside any transaction
  if (rc != SQLITE_OK) {
    failure = failure_of(db, rc, "");
    return false;
  }
  if ((rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)) !=
      SQLITE_OK) {
    failure = failure_of(db, rc, "");
    return false;
  }

  if (is_new) {
    // A new (or zero-length) database: make it ours in one transaction, so a kill
    // half-way leaves an empty file that the next start treats as new again.
    const std::string create =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
        "PRAGMA application_id=" + std::to_string(kApplicationId) + ";"
        "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";"
        "COMMIT;";
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      failure = failure_of(db, rc, "cannot create the table: ");
      return false;
    }
  }

  return prepare("SELECT value FROM settings WHERE key = ?1", get, failure) &&
         prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", put, failure) &&
         prepare("SELECT 1 FROM settings WHERE key = ?1", has, failure) &&
         prepare("DELETE FROM settings WHERE key = ?1", remove, failure) &&
         prepare("DELETE FROM settings", clear, failure);
}

std::unique_ptr<SqliteSettings::Db> SqliteSettings::Db::open(const std::string& name,
                                                             bool in_memory,
                                                             OpenFailure& failure) {
  auto db = std::make_unique<Db>();
  db->in_memory = in_memory;
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(name.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db->connection.reset(raw);  // a failed open still hands back a handle to close
  if (rc != SQLITE_OK) {
    std::error_code ec;
    if (std::filesystem::is_directory(name, ec)) {
      failure = OpenFailure{"a folder is in its place", true};
    } else {
      failure = failure_of(raw, rc, "");
      const int os_error = raw != nullptr ? sqlite3_system_errno(raw) : 0;
      if (os_error != 0) failure.reason += ": " + std::generic_category().message(os_error);
    }
    return nullptr;
  }
  if (!db->set_up(failure)) return nullptr;
  return db;
}

SqliteSettings::SqliteSettings(std::string path) : path_(std::move(path)) {
  FPS_ASSERT(!path_.empty(), "settings store without a path");
  namespace fs = std::filesystem;
  // A relative name starting with ':' or "file:" would mean something special to SQLite.
  const std::string name =
      (path_.front() == ':' || path_.starts_with("file:")) ? "./" + path_ : path_;

  std::string outcome;  // the one log line when the file could not be used as it was
  OpenFailure failure;
  std::error_code ec;
  const fs::path parent = fs::path(name).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    failure = OpenFailure{"cannot create the folder " + in_quotes(parent.string()) + ": " +
                              ec.message(),
                          false};
  } else {
    db_ = Db::open(name, false, failure);
  }

  if (db_ == nullptr) {
    const std::string head = "settings store " + in_quotes(path_);
    if (!failure.move_aside || !something_at(name)) {
      outcome = head + " cannot be used (" + failure.reason + ")";
    } else {
      const Result<std::string> aside = move_aside(name);
      if (!aside.ok()) {
        outcome = head + " is unusable (" + failure.reason + ") and cannot be moved aside (" +
                  aside.error() + ")";
      } else {
        OpenFailure fresh_failure;
        db_ = Db::open(name, false, fresh_failure);
        outcome = head + " is unusable (" + failure.reason + "); moved it to " +
                  in_quotes(aside.value());
        if (db_ != nullptr) {
          outcome += " and started an empty store";
        } else {
          outcome += " but cannot create a new store (" + fresh_failure.reason + ")";
        }
      }
    }
  }

  if (db_ == nullptr) {
    OpenFailure memory_failure;
    db_ = Db::open(":memory:", true, memory_failure);
    outcome += "; settings are kept in memory only and will be lost at exit";
    if (db_ == nullptr) outcome += " (even that failed: " + memory_failure.reason + ")";
  }
  if (!outcome.empty()) log(outcome);
}

SqliteSettings::~SqliteSettings() = default;

bool SqliteSettings::persistent() const { return db_ != nullptr && !db_->in_memory; }

int SqliteSettings::get_int(std::string_view key, int fallback) {
  if (db_ == nullptr) return fallback;
  sqlite3_stmt* statement = db_->get.get();
  const StatementUse use(statement);
  bind_text(statement, 1, key);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_INTEGER) {
    const sqlite3_int64 value = sqlite3_column_int64(statement, 0);
    if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
  } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot read " + in_quotes(std::string(key)) +
        " (" + message_of(db_->connection.get(), rc) + ")");
  }
  return fallback;
}

std::string SqliteSettings::get_string(std::string_view key, std::string_view fallback) {
  if (db_ == nullptr) return std::string(fallback);
  sqlite3_stmt* statement = db_->get.get();
  const StatementUse use(statement);
  bind_text(statement, 1, key);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_TEXT) {
    const unsigned char* text = sqlite3_column_text(statement, 0);
    const int size = sqlite3_column_bytes(statement, 0);  // after column_text, as SQLite asks
    if (text == nullptr) return std::string();
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot read " + in_quotes(std::string(key)) +
        " (" + message_of(db_->connection.get(), rc) + ")");
  }
  return std::string(fallback);
}

// One write: the key and a value bound by `bind_value` into the put statement, committed at
// once; a failure is logged (the caller has nothing better to do with it).
template <class BindValue>
void SqliteSettings::put(std::string_view key, BindValue&& bind_value) {
  if (db_ == nullptr) return;
  sqlite3_stmt* statement = db_->put.get();
  const StatementUse use(statement);
  bind_text(statement, 1, key);
  bind_value(statement);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot write " + in_quotes(std::string(key)) +
        " (" + message_of(db_->connection.get(), rc) + ")");
  }
}

void SqliteSettings::set_int(std::string_view key, int value) {
  put(key, [value](sqlite3_stmt* statement) { sqlite3_bind_int64(statement, 2, value); });
}

void SqliteSettings::set_string(std::string_view key, std::string_view value) {
  put(key, [value](sqlite3_stmt* statement) { bind_text(statement, 2, value); });
}

bool SqliteSettings::has_key(std::string_view key) {
  if (db_ == nullptr) return false;
  sqlite3_stmt* statement = db_->has.get();
  const StatementUse use(statement);
  bind_text(statement, 1, key);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot read " + in_quotes(std::string(key)) +
        " (" + message_of(db_->connection.get(), rc) + ")");
  }
  return rc == SQLITE_ROW;
}

void SqliteSettings::delete_key(std::string_view key) {
  if (db_ == nullptr) return;
  sqlite3_stmt* statement = db_->remove.get();
  const StatementUse use(statement);
  bind_text(statement, 1, key);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot delete " + in_quotes(std::string(key)) +
        " (" + message_of(db_->connection.get(), rc) + ")");
  }
}

void SqliteSettings::delete_all() {
  if (db_ == nullptr) return;
  sqlite3_stmt* statement = db_->clear.get();
  const StatementUse use(statement);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot delete all keys (" +
        message_of(db_->connection.get(), rc) + ")");
  }
}

std::vector<std::string> SqliteSettings::keys() {
  std::vector<std::string> found;
  if (db_ == nullptr) return found;
  sqlite3_stmt* raw = nullptr;
  // Keys are TEXT with the default BINARY collation: ORDER BY sorts them bytewise.
  int rc = sqlite3_prepare_v2(db_->connection.get(), "SELECT key FROM settings ORDER BY key", -1,
                              &raw, nullptr);
  const Statement statement(raw);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(raw, 0);
      const int size = sqlite3_column_bytes(raw, 0);
      if (text != nullptr) found.emplace_back(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    }
  }
  if (rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot list the keys (" +
        message_of(db_->connection.get(), rc) + ")");
  }
  return found;
}

}  // namespace fps
