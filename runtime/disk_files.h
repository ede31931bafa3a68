#pragma once
// DiskFiles: the files service on the real file system. Reads report the path and the
// operating system's reason; writes are atomic (temporary file beside the target, synced,
// renamed over it, folder synced), so a file that exists under its name is complete.
// A path holding a NUL character names no file: reads and writes of it fail, exists() is
// false (the system would otherwise see only the part before the NUL).

#include <cstddef>
#include <string>

#include "platform/files.h"
#include "platform/result.h"

namespace fps {

// The most bytes a whole-file read takes: the largest file the game reads is a
// configuration document of about 11 MB.
inline constexpr std::size_t kMaxFileReadBytes = std::size_t{64} << 20;

// What reading a whole file found. Only regular files are read: a pipe would block the
// frame until a writer comes, a device such as /dev/zero never ends.
struct FileRead {
  enum class Problem { None, NulInName, System, Folder, NotRegular, TooLarge };
  Problem problem = Problem::None;
  int os_error = 0;  // for System: the errno of the failed call
  Bytes bytes;       // the content, when problem is None
};

// Reads the regular file at `path` (through symbolic links) without ever blocking on it:
// it is opened non-blocking and its type checked on the open descriptor, so a file swapped
// for a pipe after any earlier check is still refused. More than `max_bytes` is TooLarge.
FileRead read_regular_file(const std::string& path, std::size_t max_bytes);

class DiskFiles final : public Files {
 public:
  // Both folders are kept without trailing "/" ("/" itself stays "/"). The persistent
  // folder is created (with its parents) when missing; failing that is logged, and later
  // writes into it report the reason.
  DiskFiles(std::string streaming_assets_path, std::string persistent_data_path);

  std::string streaming_assets_path() const override;
  std::string persistent_data_path() const override;

  // True for a regular file (through symbolic links); a folder is not a file.
  bool exists(const std::string& path) const override;
  // Regular files only, of at most kMaxFileReadBytes (read_regular_file).
  Result<Bytes> read_all_bytes(const std::string& path) const override;
  // The file's bytes as text, without a leading UTF-8 byte order mark (as the platform's
  // text reader drops it); line endings are left as they are.
  Result<std::string> read_all_text(const std::string& path) const override;
  // Does not create the target's folder: writing into a missing folder is an error. On any
  // error the target is untouched and no temporary file is left behind. A process killed
  // mid-write can leave a hidden ".<name>.<pid>-<n>.tmp" beside the target, never a
  // partial target.
  Status write_all_bytes(const std::string& path, const Bytes& bytes) override;
  // Removes a file (not a folder); the error names the path and the system's reason.
  Status delete_file(const std::string& path) override;

 private:
  std::string streaming_assets_path_;
  std::string persistent_data_path_;
};

}  // namespace fps
