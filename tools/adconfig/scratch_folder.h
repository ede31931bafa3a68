#pragma once
// A folder of its own under the temporary folder (TMPDIR), removed with everything in it when
// the command ends: the persistent and streaming folders of a throw-away game process.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace fps::tool {

class ScratchFolder {
 public:
  ScratchFolder() = default;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder();

  // Makes the folder "<prefix>-XXXXXX" with the subfolders `names`; the error says why it
  // could not.
  Status create(const std::string& prefix, const std::vector<std::string>& names);
  std::string path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;  // empty until created
};

}  // namespace fps::tool
