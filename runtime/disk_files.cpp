// The files backend on the real file system, with POSIX calls where the error reason or
// the sync order matters (std::filesystem has no fsync and std::fstream loses errno).

#include "runtime/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "platform/log.h"

namespace fps {
namespace {

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A path in double quotes for a message; a NUL shows as "\0" (printed raw, it would end
// the message there).
std::string in_quotes(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\0') {
      quoted += "\\0";
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The system takes a path as a C string, which ends at the first NUL: a path holding one
// would reach a shorter name than the caller gave.
bool holds_nul(const std::string& path) { return path.find('\0') != std::string::npos; }
constexpr const char* kNulInName = ": the name contains a NUL character";

std::string os_reason(int error) { return std::generic_category().message(error); }

// Closes a descriptor when the scope ends, unless released first.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports close's own error (a delayed write error shows up here).
  int close_now() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

Result<Bytes> read_file(const std::string& path) {
  FileRead read = read_regular_file(path, kMaxFileReadBytes);
  const std::string head = "cannot read " + in_quotes(path);
  switch (read.problem) {
    case FileRead::Problem::None: return std::move(read.bytes);
    case FileRead::Problem::NulInName: return Error{head + kNulInName};
    case FileRead::Problem::System: return Error{head + ": " + os_reason(read.os_error)};
    case FileRead::Problem::Folder: return Error{head + ": " + os_reason(EISDIR)};
    case FileRead::Problem::NotRegular: return Error{head + ": not a regular file"};
    case FileRead::Problem::TooLarge:
      return Error{head + ": larger than " + std::to_string(kMaxFileReadBytes) + " bytes"};
  }
  return Error{head};
}

// Writes all of `bytes`, resuming after partial writes and interrupted calls. Returns 0
// or the errno of the failed write.
int write_fully(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(put);
  }
  return 0;
}

// Syncs the folder so the rename itself is on disk. File systems that cannot sync a
// folder answer EINVAL; the rename is then as durable as they make it.
int sync_folder(const std::string& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return errno;
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return errno;
  return 0;
}

}  // namespace

FileRead read_regular_file(const std::string& path, std::size_t max_bytes) {
  FileRead read;
  const auto failed = [&read](FileRead::Problem problem, int error = 0) {
    read.problem = problem;
    read.os_error = error;
    read.bytes.clear();
    return std::move(read);
  };
  if (holds_nul(path)) return failed(FileRead::Problem::NulInName);
  // Non-blocking: opening a pipe for reading would otherwise wait for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return failed(FileRead::Problem::System, errno);
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) return failed(FileRead::Problem::System, errno);
  if (S_ISDIR(info.st_mode)) return failed(FileRead::Problem::Folder);
  if (!S_ISREG(info.st_mode)) return failed(FileRead::Problem::NotRegular);

  // Sized from the file's length plus one byte, so the usual read ends without growing;
  // files that grow meanwhile (or report no length, as /proc does) grow the buffer, up to
  // one byte past the bound, which tells a file over it.
  const std::size_t limit = max_bytes + 1;
  Bytes& bytes = read.bytes;
  bytes.resize(std::min(limit, info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : std::size_t{65536}));
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (used == limit) return failed(FileRead::Problem::TooLarge);
      bytes.resize(std::min(limit, bytes.size() * 2));
    }
    const ssize_t got = ::read(file.get(), bytes.data() + used, bytes.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return failed(FileRead::Problem::System, errno);
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
  }
  if (used > max_bytes) return failed(FileRead::Problem::TooLarge);
  bytes.resize(used);
  return read;
}

DiskFiles::DiskFiles(std::string streaming_assets_path, std::string persistent_data_path)
    : streaming_assets_path_(without_trailing_slashes(std::move(streaming_assets_path))),
      persistent_data_path_(without_trailing_slashes(std::move(persistent_data_path))) {
  if (persistent_data_path_.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(persistent_data_path_, ec);
  if (ec) {
    log("files: cannot create the persistent data folder " + in_quotes(persistent_data_path_) + ": " + ec.message());
  }
}

std::string DiskFiles::streaming_assets_path() const { return streaming_assets_path_; }
std::string DiskFiles::persistent_data_path() const { return persistent_data_path_; }

bool DiskFiles::exists(const std::string& path) const {
  if (holds_nul(path)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

Result<Bytes> DiskFiles::read_all_bytes(const std::string& path) const { return read_file(path); }

Result<std::string> DiskFiles::read_all_text(const std::string& path) const {
  Result<Bytes> bytes = read_file(path);
  if (!bytes.ok()) return Error{bytes.error()};
  const Bytes& raw = bytes.value();
  std::size_t start = 0;
  if (raw.size() >= 3 && raw[0] == 0xEF && raw[1] == 0xBB && raw[2] == 0xBF) start = 3;
  return std::string(raw.begin() + static_cast<std::ptrdiff_t>(start), raw.end());
}

Status DiskFiles::write_all_bytes(const std::string& path, const Bytes& bytes) {
  const auto failed = [&path](const std::string& step, int error) -> Status {
    return Error{"cannot write " + in_quotes(path) + ": " + step + ": " + os_reason(error)};
  };
  if (holds_nul(path)) return Error{"cannot write " + in_quotes(path) + kNulInName};
  const std::filesystem::path target(path);
  const std::string name = target.filename().string();
  if (name.empty() || name == "." || name == "..") return failed("not a file name", EISDIR);
  std::string folder = target.parent_path().string();
  if (folder.empty()) folder = ".";

  // A unique name beside the target (same folder, so the rename never crosses file
  // systems): hidden, marked with our pid and a counter; O_EXCL makes it ours alone. The
  // name part is shortened so the temporary name stays within the system's name limit.
  static std::atomic<unsigned> counter{0};
  const std::string stem = "." + name.substr(0, 120) + "." + std::to_string(::getpid()) + "-";
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder + "/" + stem + std::to_string(counter++) + ".tmp";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      return failed("cannot create a temporary file in " + in_quotes(folder), errno);
    }
  }
  if (fd < 0) return failed("no free temporary name in " + in_quotes(folder), EEXIST);

  Descriptor file(fd);
  const auto abandon = [&temporary, &failed](const std::string& step, int error) {
    ::unlink(temporary.c_str());
    return failed(step, error);
  };
  if (const int error = write_fully(file.get(), bytes); error != 0) {
    return abandon("writing", error);
  }
  if (::fsync(file.get()) != 0) return abandon("syncing", errno);
  if (const int error = file.close_now(); error != 0) return abandon("closing", error);
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    return abandon("replacing the file", errno);
  }
  if (const int error = sync_folder(folder); error != 0) {
    return failed("written, but syncing the folder " + in_quotes(folder) + " failed", error);
  }
  return ok_status();
}

Status DiskFiles::delete_file(const std::string& path) {
  if (holds_nul(path)) return Error{"cannot delete " + in_quotes(path) + kNulInName};
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return Error{"cannot delete " + in_quotes(path) + ": " + os_reason(errno)};
  }
  return ok_status();
}

}  // namespace fps
