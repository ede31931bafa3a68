/*
 * Keeps one simulated player's files and settings in two maps. A missing file is an error that
 * names its path, while a missing setting gives the caller's fallback.
 */
#include "tools/adconfig/memory_backends.h"

namespace fps::tool {

Result<Bytes> MemoryFiles::read_all_bytes(const std::string& path) const {
  auto found = files_.find(path);
  if (found == files_.end()) return Error{path + ": no such file"};
  return found->second;
}

Result<std::string> MemoryFiles::read_all_text(const std::string& path) const {
  auto found = files_.find(path);
  if (found == files_.end()) return Error{path + ": no such file"};
  const Bytes& raw = found->second;
  std::size_t start = 0;
  // The size test comes first, so files under three bytes are never read past their end.
  if (raw.size() >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) start = 3;
  return std::string(raw.begin() + static_cast<std::ptrdiff_t>(start), raw.end());
}

Status MemoryFiles::write_all_bytes(const std::string& path, const Bytes& bytes) {
  files_[path] = bytes;
  return ok_status();
}

int MemorySettings::get_int(std::string_view key, int fallback) {
  auto found = values_.find(key);
  // A value of the other type counts as absent: a number stored with set_string() gives the
  // fallback here and is not converted.
  if (found == values_.end() || !std::holds_alternative<int>(found->second)) return fallback;
  return std::get<int>(found->second);
}

std::string MemorySettings::get_string(std::string_view key, std::string_view fallback) {
  auto found = values_.find(key);
  if (found == values_.end() || !std::holds_alternative<std::string>(found->second)) return std::string(fallback);
  return std::get<std::string>(found->second);
}

void MemorySettings::delete_key(std::string_view key) {
  if (auto found = values_.find(key); found != values_.end()) values_.erase(found);
}

std::vector<std::string> MemorySettings::keys() {
  std::vector<std::string> all;
  all.reserve(values_.size());
  // The map is ordered, so the keys come out sorted, whatever order they were set in.
  for (const auto& [key, value] : values_) all.push_back(key);
  return all;
}

}  // namespace fps::tool
