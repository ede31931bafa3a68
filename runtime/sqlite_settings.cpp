// The settings store backend: one SQLite file, one table of key -> value.
//
// Layout: table `settings(key TEXT PRIMARY KEY, value)`. The value column has no declared
// type, so SQLite keeps each value exactly as bound: an INTEGER for set_int, a TEXT for
// set_string. The value's own type is the key's kind; reading a key as the other kind
// gives the fallback. The file is marked with our application id and a schema version so
// a foreign database at our path is recognised and moved aside instead of being used.
//
// Durability: WAL journal with synchronous=NORMAL. Each write is committed in its own
// transaction (with any changes that were waiting for a lock); the commit is in the log
// file when the call returns, so a killed app (what a phone does to apps) loses nothing it
// wrote: the next open replays the log. The log is synced only when it is copied into the
// database (a checkpoint), not at every commit, so a power cut may lose the last commits,
// never the store itself. Syncing every commit (FULL) cost most of a scripted session's
// time. Where WAL is refused (it needs shared memory beside the file), SQLite keeps its
// rollback journal, which with NORMAL still syncs at the critical moments of each commit.
//
// Locks: another program (a tool) holding the write lock must not stall the frame. A write
// waits at most kWriteBusyTimeoutMs; what it could not write stays in memory, where reads
// find it first, and poll() retries every frame, all waiting changes in one transaction.
// A delete_all that waits hides every key the file holds until it is written.
//
// Read-only: a file (or folder) that cannot be written is opened with SQLite's read-only
// mode so its values still read; in a read-only folder a WAL file cannot get its shared-
// memory index, so it is opened as immutable (no locks, no log) as the last resort.

#include "runtime/sqlite_settings.h"

#include <sqlite3.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "platform/log.h"
#include "platform/result.h"

namespace fps {
namespace {

constexpr int kApplicationId = 0x46505353;  // "FPSS" in the file header: one of our stores
constexpr int kSchemaVersion = 1;
// The one table of a store, as SQLite keeps its definition in sqlite_master.
constexpr const char* kTableDefinition =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
// How long a call waits for another program's lock. Opening happens once, at start; a
// read is rarely blocked at all (WAL readers do not wait for writers); a write must never
// hold up a frame, as a waiting change is retried next frame; the last attempt at
// shutdown may wait a little longer.
constexpr int kOpenBusyTimeoutMs = 2000;
constexpr int kReadBusyTimeoutMs = 200;
constexpr int kWriteBusyTimeoutMs = 4;
constexpr int kFinalBusyTimeoutMs = 250;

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
// aside) or only the moment is (another process holds a lock: the file is left alone),
// or it is sound but cannot be written (then it is opened read-only).
struct OpenFailure {
  std::string reason;
  bool move_aside = true;
  bool cannot_write = false;
  bool locked = false;  // another program holds the file's lock: worth trying again later
};

// How a file is opened: as usual; read-only; read-only and immutable (no locks and no
// write-ahead log, for a read-only folder); or the in-memory fallback.
enum class OpenMode { ReadWrite, ReadOnly, Immutable, Memory };

std::string in_quotes(const std::string& text) { return "\"" + text + "\""; }

std::string message_of(sqlite3* db, int rc) {
  if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

bool is_busy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// The file or its folder refuses writing ("attempt to write a readonly database"; in a
// read-only folder even reading a WAL file fails so, as its index cannot be made).
bool is_read_only(int rc) { return (rc & 0xff) == SQLITE_READONLY; }

OpenFailure failure_of(sqlite3* db, int rc, const std::string& what) {
  if (is_read_only(rc)) {
    const bool folder = db != nullptr && sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY;
    return OpenFailure{what + (folder ? "its folder is read-only" : message_of(db, rc)), false, true};
  }
  return OpenFailure{what + message_of(db, rc), !is_busy(rc), false, is_busy(rc)};
}

// `path` as an SQLite URI ("file:...?mode=ro"): every byte but the plain ones escaped.
std::string uri_of(const std::string& path, const char* query) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '/' ||
        c == '.' || c == '-' || c == '_' || c == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    }
  }
  return uri + "?" + query;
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
      out.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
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
  return sqlite3_bind_text64(statement, index, bytes, static_cast<sqlite3_uint64>(text.size()), SQLITE_STATIC,
                             SQLITE_UTF8);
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
  OpenMode mode = OpenMode::ReadWrite;
  int busy_ms = -1;

  // Opens `name` (a file, or ":memory:") as a store, creating the schema when the
  // database is new and writable. Never moves or deletes anything.
  // Waits at most `busy_ms` for another program's lock.
  static std::unique_ptr<Db> open(const std::string& name, OpenMode mode, OpenFailure& failure, int busy_ms);

  // How long the next calls wait for another program's lock.
  void wait_at_most(int ms) {
    if (ms == busy_ms) return;
    sqlite3_busy_timeout(connection.get(), ms);
    busy_ms = ms;
  }
  bool read_only() const { return mode == OpenMode::ReadOnly || mode == OpenMode::Immutable; }

 private:
  bool prepare(const char* sql, Statement& out, OpenFailure& failure);
  bool set_up(OpenFailure& failure, int busy_ms);
};

bool SqliteSettings::Db::prepare(const char* sql, Statement& out, OpenFailure& failure) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(connection.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  out.reset(raw);
  if (rc == SQLITE_OK) return true;
  failure = failure_of(connection.get(), rc, "unexpected layout: ");
  return false;
}

bool SqliteSettings::Db::set_up(OpenFailure& failure, int busy_ms) {
  sqlite3* db = connection.get();
  wait_at_most(busy_ms);
  if (mode == OpenMode::ReadWrite && sqlite3_db_readonly(db, "main") == 1) {
    // SQLite opened a write-protected file for reading only.
    failure = OpenFailure{"the file is read-only", false, true};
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
    failure = OpenFailure{"settings store of unknown version " + std::to_string(version), true};
    return false;
  }
  if (!is_new) {
    // Our id and version on a table of another shape (no primary key: duplicate rows; extra
    // triggers or indexes: writes that do more than we asked) would keep no progress right.
    std::string definition;
    if ((rc = query_text(db, "SELECT group_concat(sql, '; ') FROM sqlite_master", definition)) != SQLITE_OK) {
      failure = failure_of(db, rc, "");
      return false;
    }
    if (objects != 1 || definition != kTableDefinition) {
      failure = OpenFailure{"a settings store of another table layout", true};
      return false;
    }
  }
  if (is_new && read_only()) {
    // Holds no values to keep, and no table can be made in it.
    failure = OpenFailure{"an empty file that cannot be written", true};
    return false;
  }

  if (!read_only()) {
    std::string journal;                                      // "wal", or the rollback journal where WAL is refused
    rc = query_text(db, "PRAGMA journal_mode=WAL", journal);  // outside any transaction
    if (rc != SQLITE_OK) {
      failure = failure_of(db, rc, "");
      return false;
    }
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK) {
      failure = failure_of(db, rc, "");
      return false;
    }
  }

  if (is_new) {
    // A new (or zero-length) database: make it ours in one transaction, so a kill
    // half-way leaves an empty file that the next start treats as new again.
    const std::string create = "BEGIN IMMEDIATE;" + std::string(kTableDefinition) +
                               ";"
                               "PRAGMA application_id=" +
                               std::to_string(kApplicationId) +
                               ";"
                               "PRAGMA user_version=" +
                               std::to_string(kSchemaVersion) +
                               ";"
                               "COMMIT;";
    rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      failure = failure_of(db, rc, "cannot create the table: ");
      return false;
    }
  }

  const bool prepared = prepare("SELECT value FROM settings WHERE key = ?1", get, failure) &&
                        prepare("INSERT OR REPLACE INTO settings(key, value) VALUES(?1, ?2)", put, failure) &&
                        prepare("SELECT 1 FROM settings WHERE key = ?1", has, failure) &&
                        prepare("DELETE FROM settings WHERE key = ?1", remove, failure) &&
                        prepare("DELETE FROM settings", clear, failure);
  wait_at_most(kReadBusyTimeoutMs);
  return prepared;
}

std::unique_ptr<SqliteSettings::Db> SqliteSettings::Db::open(const std::string& name, OpenMode mode,
                                                             OpenFailure& failure, int busy_ms) {
  auto db = std::make_unique<Db>();
  db->mode = mode;
  std::string target = name;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  if (mode == OpenMode::ReadOnly || mode == OpenMode::Immutable) {
    target = uri_of(name, mode == OpenMode::ReadOnly ? "mode=ro" : "mode=ro&immutable=1");
    flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
  }
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(target.c_str(), &raw, flags, nullptr);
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
  if (!db->set_up(failure, busy_ms)) return nullptr;
  return db;
}

SqliteSettings::SqliteSettings(std::string path) : path_(std::move(path)) {
  FPS_ASSERT(!path_.empty(), "settings store without a path");
  // A relative name starting with ':' or "file:" would mean something special to SQLite.
  name_ = (path_.front() == ':' || path_.starts_with("file:")) ? "./" + path_ : path_;
  open_file(kOpenBusyTimeoutMs);
}

void SqliteSettings::open_file(int busy_ms) {
  namespace fs = std::filesystem;
  const std::string& name = name_;
  std::string outcome;  // the one log line when the file could not be used as it was
  OpenFailure failure;
  std::error_code ec;
  const fs::path parent = fs::path(name).parent_path();
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    failure = OpenFailure{"cannot create the folder " + in_quotes(parent.string()) + ": " + ec.message(), false};
  } else {
    db_ = Db::open(name, OpenMode::ReadWrite, failure, busy_ms);
  }

  if (db_ == nullptr && failure.locked) {
    // Another program holds the file (in exclusive locking mode, say): the store waits for
    // it as a write does, instead of losing this run's changes to memory.
    if (!open_waiting_) {
      log("settings store " + in_quotes(path_) + " is locked by another program (" + failure.reason +
          "); its values cannot be read yet, changes are kept and written as soon as it is free");
    }
    open_waiting_ = true;
    write_stalled_ = true;
    return;
  }
  open_waiting_ = false;

  if (db_ == nullptr && failure.cannot_write) {
    // Sound as far as we know, only not writable: read it as it is. What these opens find
    // (damage, say) is the reason from here on.
    const std::string why = failure.reason;
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::Immutable}) {
      db_ = Db::open(name, mode, failure, busy_ms);
      if (db_ != nullptr || !failure.cannot_write) break;
    }
    if (db_ != nullptr) {
      read_only_ = true;
      outcome = "settings store " + in_quotes(path_) + " cannot be written (" + why +
                "); its values are read from it, changes last for this run only";
    }
  }

  if (db_ == nullptr) {
    const std::string head = "settings store " + in_quotes(path_);
    if (!failure.move_aside || !something_at(name)) {
      outcome = head + " cannot be used (" + failure.reason + ")";
    } else {
      const Result<std::string> aside = move_aside(name);
      if (!aside.ok()) {
        outcome = head + " is unusable (" + failure.reason + ") and cannot be moved aside (" + aside.error() + ")";
      } else {
        OpenFailure fresh_failure;
        db_ = Db::open(name, OpenMode::ReadWrite, fresh_failure, busy_ms);
        outcome = head + " is unusable (" + failure.reason + "); moved it to " + in_quotes(aside.value());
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
    db_ = Db::open(":memory:", OpenMode::Memory, memory_failure, busy_ms);
    outcome += "; settings are kept in memory only and will be lost at exit";
    if (db_ == nullptr) outcome += " (even that failed: " + memory_failure.reason + ")";
  }
  if (!outcome.empty()) log(outcome);
}

SqliteSettings::~SqliteSettings() { finish_writes(); }

bool SqliteSettings::persistent() const { return open_waiting_ || (db_ != nullptr && db_->mode != OpenMode::Memory); }

bool SqliteSettings::writable() const { return persistent() && !read_only_; }

std::size_t SqliteSettings::waiting_changes() const { return waiting_.size() + (clear_waiting_ ? 1 : 0); }

const SqliteSettings::Value* SqliteSettings::waiting(std::string_view key) const {
  const auto it = waiting_.find(key);
  if (it != waiting_.end()) return &it->second;
  static const Value kDeleted;
  return clear_waiting_ ? &kDeleted : nullptr;
}

int SqliteSettings::get_int(std::string_view key, int fallback) {
  if (const Value* value = waiting(key)) {
    const int* number = std::get_if<int>(value);
    return number != nullptr ? *number : fallback;
  }
  if (db_ == nullptr) return fallback;
  sqlite3_stmt* statement = db_->get.get();
  const StatementUse use(statement);
  bind_text(statement, 1, key);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW && sqlite3_column_type(statement, 0) == SQLITE_INTEGER) {
    const sqlite3_int64 value = sqlite3_column_int64(statement, 0);
    if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
  } else if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot read " + in_quotes(std::string(key)) + " (" +
        message_of(db_->connection.get(), rc) + ")");
  }
  return fallback;
}

std::string SqliteSettings::get_string(std::string_view key, std::string_view fallback) {
  if (const Value* value = waiting(key)) {
    const std::string* text = std::get_if<std::string>(value);
    return text != nullptr ? *text : std::string(fallback);
  }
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
    log("settings store " + in_quotes(path_) + ": cannot read " + in_quotes(std::string(key)) + " (" +
        message_of(db_->connection.get(), rc) + ")");
  }
  return std::string(fallback);
}

bool SqliteSettings::has_key(std::string_view key) {
  if (const Value* value = waiting(key)) return !std::holds_alternative<std::monostate>(*value);
  if (db_ == nullptr) return false;
  sqlite3_stmt* statement = db_->has.get();
  const StatementUse use(statement);
  bind_text(statement, 1, key);
  const int rc = sqlite3_step(statement);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot read " + in_quotes(std::string(key)) + " (" +
        message_of(db_->connection.get(), rc) + ")");
  }
  return rc == SQLITE_ROW;
}

void SqliteSettings::set_int(std::string_view key, int value) {
  log("settings: " + std::string(key) + " = " + std::to_string(value));
  change(key, value);
}

void SqliteSettings::set_string(std::string_view key, std::string_view value) {
  log("settings: " + std::string(key) + " = \"" + std::string(value) + "\"");
  change(key, std::string(value));
}

void SqliteSettings::delete_key(std::string_view key) { change(key, std::monostate{}); }

void SqliteSettings::delete_all() {
  log("settings: deleted all");
  waiting_.clear();
  clear_waiting_ = true;
  write_waiting(kWriteBusyTimeoutMs);
}

void SqliteSettings::change(std::string_view key, Value value) {
  waiting_.insert_or_assign(std::string(key), std::move(value));
  write_waiting(kWriteBusyTimeoutMs);
}

void SqliteSettings::poll() {
  if (open_waiting_ || waiting_changes() > 0) write_waiting(kWriteBusyTimeoutMs);
}

bool SqliteSettings::write_waiting(int busy_ms) {
  if (open_waiting_) open_file(busy_ms);
  if (waiting_changes() == 0) return true;
  if (db_ == nullptr || read_only_) return false;
  sqlite3* db = db_->connection.get();
  db_->wait_at_most(busy_ms);
  // Runs one prepared statement to its end; false (with the code kept) when it fails.
  int rc = SQLITE_OK;
  const auto run = [&rc](sqlite3_stmt* statement) {
    const StatementUse use(statement);
    rc = sqlite3_step(statement);
    return rc == SQLITE_DONE;
  };
  bool written = (rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr)) == SQLITE_OK;
  const bool began = written;
  if (written && clear_waiting_) written = run(db_->clear.get());
  for (auto it = waiting_.begin(); written && it != waiting_.end(); ++it) {
    const auto& [key, value] = *it;
    if (std::holds_alternative<std::monostate>(value)) {
      bind_text(db_->remove.get(), 1, key);
      written = run(db_->remove.get());
    } else {
      sqlite3_stmt* put = db_->put.get();
      bind_text(put, 1, key);
      if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int64(put, 2, *number);
      } else {
        bind_text(put, 2, std::get<std::string>(value));
      }
      written = run(put);
    }
  }
  if (written) written = (rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr)) == SQLITE_OK;
  const std::string problem = written ? std::string() : message_of(db, rc);
  if (began && sqlite3_get_autocommit(db) == 0) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  db_->wait_at_most(kReadBusyTimeoutMs);

  if (written) {
    if (write_stalled_) {
      log("settings store " + in_quotes(path_) + ": wrote the " + std::to_string(waiting_changes()) +
          " change(s) that were waiting");
    }
    write_stalled_ = false;
    waiting_.clear();
    clear_waiting_ = false;
    return true;
  }
  if (is_read_only(rc)) {
    // It will not get better: keep the changes for this run without retrying.
    read_only_ = true;
    log("settings store " + in_quotes(path_) + " cannot be written (" + problem + "); changes last for this run only");
  } else if (!write_stalled_) {
    log("settings store " + in_quotes(path_) + ": cannot write yet (" + problem + "); " +
        std::to_string(waiting_changes()) + " change(s) are kept and written as soon as the file lets us");
  }
  write_stalled_ = true;
  return false;
}

void SqliteSettings::finish_writes() {
  if (waiting_changes() == 0) return;
  if (write_waiting(kFinalBusyTimeoutMs)) return;
  std::string lost;
  if (clear_waiting_) lost = "deleting all keys";
  for (const auto& [key, value] : waiting_) {
    if (!lost.empty()) lost += ", ";
    lost += in_quotes(key);
  }
  log("settings store " + in_quotes(path_) + ": could not write before closing: " + lost);
  waiting_.clear();
  clear_waiting_ = false;
}

std::vector<std::string> SqliteSettings::keys() {
  // The file's keys, unless a waiting delete_all hides them, then the waiting changes over them.
  std::set<std::string> found;
  if (db_ != nullptr && !clear_waiting_) {
    for (std::string& key : file_keys()) found.insert(std::move(key));
  }
  for (const auto& [key, value] : waiting_) {
    if (std::holds_alternative<std::monostate>(value)) {
      found.erase(key);
    } else {
      found.insert(key);
    }
  }
  return {found.begin(), found.end()};  // std::set keeps byte order, as the SELECT does
}

std::vector<std::string> SqliteSettings::file_keys() {
  std::vector<std::string> found;
  sqlite3_stmt* raw = nullptr;
  // Keys are TEXT with the default BINARY collation: ORDER BY sorts them bytewise.
  int rc = sqlite3_prepare_v2(db_->connection.get(), "SELECT key FROM settings ORDER BY key", -1, &raw, nullptr);
  const Statement statement(raw);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(raw, 0);
      const int size = sqlite3_column_bytes(raw, 0);
      if (text != nullptr) found.emplace_back(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
    }
  }
  if (rc != SQLITE_DONE) {
    log("settings store " + in_quotes(path_) + ": cannot list the keys (" + message_of(db_->connection.get(), rc) +
        ")");
  }
  return found;
}

}  // namespace fps
