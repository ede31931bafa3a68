#pragma once
// Files and a settings store held in memory: the storage of one simulated player's phone in
// the population simulator. Nothing touches the disk, so a runtime per session costs no
// folder, no database file and no sync; the player's sessions share one pair, as the
// sessions of one installed game share its folder and its settings.

#include <map>
#include <string>
#include <variant>

#include "platform/files.h"
#include "platform/settings.h"

namespace fps::tool {

class MemoryFiles final : public Files {
 public:
  std::string streaming_assets_path() const override { return "/memory/streaming"; }
  std::string persistent_data_path() const override { return "/memory/persistent"; }
  bool exists(const std::string& path) const override { return files_.contains(path); }
  Result<Bytes> read_all_bytes(const std::string& path) const override;
  // Without a leading UTF-8 byte order mark, as the disk files read text.
  Result<std::string> read_all_text(const std::string& path) const override;
  Status write_all_bytes(const std::string& path, const Bytes& bytes) override;
  Status delete_file(const std::string& path) override {
    files_.erase(path);
    return ok_status();
  }

 private:
  std::map<std::string, Bytes> files_;
};

class MemorySettings final : public SettingsStore {
 public:
  int get_int(std::string_view key, int fallback = 0) override;
  std::string get_string(std::string_view key, std::string_view fallback = {}) override;
  void set_int(std::string_view key, int value) override { values_[std::string(key)] = value; }
  void set_string(std::string_view key, std::string_view value) override {
    values_[std::string(key)] = std::string(value);
  }
  bool has_key(std::string_view key) override { return values_.find(key) != values_.end(); }
  void delete_key(std::string_view key) override;
  void delete_all() override { values_.clear(); }
  std::vector<std::string> keys() override;

 private:
  std::map<std::string, std::variant<int, std::string>, std::less<>> values_;
};

}  // namespace fps::tool
