#pragma once
// SqliteSettings: the settings store kept in one SQLite file. Each write is its own
// committed transaction, in the file's log before the call returns, so a process killed
// right after a write keeps it (a power cut may lose the last commits, see the .cpp). A file that is damaged or is not
// a store of ours is moved aside (kept for inspection), logged, and replaced by a fresh empty store: the game always
// starts. A file that can be read but not written (read-only file or folder) is used read-only.
//
// Another program holding the file's lock never costs a frame more than a few
// milliseconds and never loses a value: the change is kept in memory (reads see it at
// once) and written by poll() as soon as the lock is free. A file locked already at start
// is waited for the same way (its values read as absent until then), logged once.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/settings.h"

namespace fps {

class SqliteSettings final : public SettingsStore {
 public:
  // Opens or creates the store at `path`, creating missing parent folders. A damaged file
  // becomes "<path>.damaged" (".damaged.1", ... when that name is taken) and a fresh store
  // is made at `path`; when even that fails the store lives in memory (see persistent()).
  // A file that cannot be written is opened read-only (see writable()). Every such event
  // is one log line naming the file and the reason. A file with our id and version but
  // another table layout counts as damaged. A file another program holds locked (beyond a
  // wait of two seconds) is opened later by poll(), one log line saying so.
  explicit SqliteSettings(std::string path);
  // Makes the last attempt of finish_writes().
  ~SqliteSettings() override;
  SqliteSettings(const SqliteSettings&) = delete;
  SqliteSettings& operator=(const SqliteSettings&) = delete;

  // `fallback` also when the stored integer does not fit an int (a file edited by hand).
  int get_int(std::string_view key, int fallback = 0) override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) override;
  // Each write logs "settings: <key> = <value>" (texts in double quotes). A write the file
  // cannot take now (locked by another program, disk full) waits in memory, logged once,
  // until poll() gets it written; reads see it meanwhile.
  void set_int(std::string_view key, int value) override;
  // Any bytes, embedded NULs included, round-trip exactly.
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) override;
  void delete_key(std::string_view key) override;
  // Logs "settings: deleted all".
  void delete_all() override;
  std::vector<std::string> keys() override;

  // Writes the changes that wait, all in one transaction, waiting a few milliseconds at
  // most for the lock. Once per frame (the runtime's poller); does nothing when none wait.
  void poll();
  // The last attempt, at shutdown: waits a little longer for the lock, then logs which
  // changes could not be written and drops them. Called again, it does nothing.
  void finish_writes();

  // The path given at construction.
  const std::string& path() const { return path_; }
  // False when the store fell back to memory: values then last only as long as this object.
  // True while it waits for a locked file.
  bool persistent() const;
  // False when changes cannot reach the file (it or its folder is read-only, or the store
  // is in memory): written values are then kept for this object's life only.
  bool writable() const;
  // Changes kept in memory that the file does not hold yet (a delete_all counts as one).
  std::size_t waiting_changes() const;

 private:
  struct Db;  // the open connection and its prepared statements
  // What a key holds: nothing (deleted), an integer or a text.
  using Value = std::variant<std::monostate, int, std::string>;

  // The one path of every change: kept, then written at once if the file lets us.
  void change(std::string_view key, Value value);
  // Tries to write what waits, waiting at most `busy_ms` for the lock; true when nothing
  // waits any more.
  bool write_waiting(int busy_ms);
  // The waiting change of `key`, or nullptr when the file's value stands.
  const Value* waiting(std::string_view key) const;
  // The keys the file holds, in byte order (waiting changes left out).
  std::vector<std::string> file_keys();

  // Opens name_ as the constructor says, waiting at most `busy_ms` for another program's
  // lock; when that lock stays, leaves db_ empty with open_waiting_ set for poll() to retry.
  void open_file(int busy_ms);

  std::string path_;
  std::string name_;  // path_ as SQLite is given it
  std::unique_ptr<Db> db_;
  bool open_waiting_ = false;  // the file was locked at every attempt to open it so far
  bool read_only_ = false;
  // Changes not in the file yet: a delete_all first (when set), then each key's last value.
  bool clear_waiting_ = false;
  std::map<std::string, Value, std::less<>> waiting_;
  bool write_stalled_ = false;  // a failed attempt was logged; the next success is too
};

}  // namespace fps
