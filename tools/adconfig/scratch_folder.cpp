/*
 * Makes a uniquely named folder with its subfolders and deletes the whole tree when the object
 * goes. mkdtemp fills in the X's of the pattern in place.
 */
#include "tools/adconfig/scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

namespace fps::tool {

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

Status ScratchFolder::create(const std::string& prefix, const std::vector<std::string>& names) {
  auto failed = [](const std::string& why) { return Error{"cannot create a temporary folder: " + why}; };
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return failed(error.message());
  std::string pattern = (base / (prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) return failed(std::strerror(errno));
  // Set before the subfolders are made, so that the destructor also clears away a half-made tree.
  path_ = pattern;
  for (const std::string& name : names) {
    std::filesystem::create_directory(path_ / name, error);
    if (error) return failed(error.message());
  }
  return ok_status();
}

}  // namespace fps::tool
