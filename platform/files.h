#pragma once
// Files: the two folders the platform gives an app, and whole-file reads and writes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/result.h"

namespace fps {

using Bytes = std::vector<std::uint8_t>;

class Files {
 public:
  virtual ~Files() = default;

  // Read-only content shipped with the app (holds "Data.xml"); no trailing "/".
  virtual std::string streaming_assets_path() const = 0;
  // Writable folder that persists between runs (settings, image cache); no trailing "/".
  virtual std::string persistent_data_path() const = 0;

  virtual bool exists(const std::string& path) const = 0;
  virtual Result<Bytes> read_all_bytes(const std::string& path) const = 0;
  virtual Result<std::string> read_all_text(const std::string& path) const = 0;
  // Atomic: a temporary file beside the target is written, flushed and renamed, so the
  // target either keeps its old content or holds all of the new bytes.
  virtual Status write_all_bytes(const std::string& path, const Bytes& bytes) = 0;
  // Removes the file; one that is not there counts as removed.
  virtual Status delete_file(const std::string& path) = 0;
};

// The running runtime's files.
Files& files();

}  // namespace fps
