#pragma once
// SqliteSettings: the settings store kept in one SQLite file. Each write is its own
// committed transaction, synced before the call returns, so a process killed right after
// a write keeps it. A file that cannot be opened or is not a store of ours is moved aside
// (kept for inspection), logged, and replaced by a fresh empty store: the game always starts.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"

namespace fps {

class SqliteSettings final : public SettingsStore {
 public:
  // Opens or creates the store at `path`, creating missing parent folders. A damaged file
  // becomes "<path>.damaged" (".damaged.1", ... when that name is taken) and a fresh store
  // is made at `path`; when even that fails the store lives in memory (see persistent()).
  // Every such event is one log line naming the file and the reason.
  explicit SqliteSettings(std::string path);
  ~SqliteSettings() override;
  SqliteSettings(const SqliteSettings&) = delete;
  SqliteSettings& operator=(const SqliteSettings&) = delete;

  // `fallback` also when the stored integer does not fit an int (a file edited by hand).
  int get_int(std::string_view key, int fallback = 0) override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) override;
  // A write that fails (disk full, file removed under us) is logged; the call cannot fail.
  void set_int(std::string_view key, int value) override;
  // Any bytes, embedded NULs included, round-trip exactly.
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) override;
  void delete_key(std::string_view key) override;
  void delete_all() override;
  std::vector<std::string> keys() override;

  // The path given at construction.
  const std::string& path() const { return path_; }
  // False when the store fell back to memory: values then last only as long as this object.
  bool persistent() const;

 private:
  struct Db;  // the open connection and its prepared statements
  // Writes `key` with a value bound by `bind_value`, committed at once.
  template <class BindValue>
  void put(std::string_view key, BindValue&& bind_value);

  std::string path_;
  std::unique_ptr<Db> db_;
};

}  // namespace fps
