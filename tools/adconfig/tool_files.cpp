#include "tools/adconfig/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "adconfig/document_text.h"

namespace fps::tool {
namespace {

std::string reason() { return std::strerror(errno); }

std::size_t limit_of(InputKind kind) { return kind == InputKind::document ? kMaxDocumentBytes : kMaxEnvelopeBytes; }

std::string limit_text(InputKind kind) {
  return kind == InputKind::document ? std::string(kMaxDocumentText)
                                     : std::string("the envelope of a ") + kMaxDocumentText + " document";
}

Status write_all(int fd, const std::string& bytes, const std::string& name) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0) {
      if (errno == EINTR) continue;
      return Error{"cannot write " + name + ": " + reason()};
    }
    written += static_cast<std::size_t>(put);
  }
  return ok_status();
}

}  // namespace

Result<std::string> read_bounded(int fd, const std::string& name, std::size_t limit, const std::string& limit_text) {
  std::string bytes;
  char buffer[1 << 16];
  while (true) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error{"cannot read " + name + ": " + reason()};
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) return Error{name + ": larger than " + limit_text};
  }
}

Result<std::string> read_file(const std::string& path, InputKind kind) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before it can be refused.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Error{"cannot read " + path + ": " + reason()};
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    Error error{"cannot read " + path + ": " + reason()};
    ::close(fd);
    return error;
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Error{"cannot read " + path + (S_ISDIR(info.st_mode) ? ": it is a folder" : ": not a regular file")};
  }
  if (static_cast<std::uintmax_t>(info.st_size) > limit_of(kind)) {
    ::close(fd);
    return Error{path + ": larger than " + limit_text(kind)};
  }
  Result<std::string> bytes = read_bounded(fd, path, limit_of(kind), limit_text(kind));
  ::close(fd);
  return bytes;
}

Result<std::string> read_stdin(InputKind kind) {
  return read_bounded(STDIN_FILENO, "standard input", limit_of(kind), limit_text(kind));
}

namespace {

// The mode a new file gets: 0666 less the umask, as any program's output file.
mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes into what already stands at `path` (a FIFO, a device), without creating,
// truncating or replacing anything. O_NOFOLLOW: a link swapped in meanwhile is refused.
Status write_in_place(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return Error{"cannot write " + path + ": " + reason()};
  Status written = write_all(fd, bytes, path);
  if (::close(fd) != 0 && written) written = Error{"cannot write " + path + ": " + reason()};
  return written;
}

}  // namespace

Status write_output_file(const std::string& path, const std::string& bytes) {
  struct stat existing {};
  const bool exists = ::lstat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Error{"cannot write " + path + ": " + reason()};
  if (exists && S_ISLNK(existing.st_mode)) {
    return Error{"cannot write " + path + ": it is a symbolic link (name the file it leads to instead)"};
  }
  if (exists && S_ISDIR(existing.st_mode)) return Error{"cannot write " + path + ": it is a folder"};
  if (exists && !S_ISREG(existing.st_mode)) return write_in_place(path, bytes);

  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  // The file is written beside its target and renamed over it: when that cannot be done,
  // the folder is at fault, not the file (which may well exist, as /proc/version does).
  if (fd < 0)
    return Error{"cannot write " + path + ": cannot create a file in " + folder.string() + " (" + reason() + ")"};
  Status written = write_all(fd, bytes, path);
  // mkstemp makes the file private: it takes the mode of the file it replaces, or a new
  // file's usual mode; a replaced file's owner is kept where the user may set it.
  const mode_t mode = exists ? (existing.st_mode & 07777) : new_file_mode();
  if (written && ::fchmod(fd, mode) != 0) written = Error{"cannot write " + path + ": " + reason()};
  if (written && exists && (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid())) {
    if (::fchown(fd, existing.st_uid, existing.st_gid) == 0) {
      (void)::fchmod(fd, mode);  // a change of owner may clear set-id bits
    }
  }
  if (written && ::fsync(fd) != 0) written = Error{"cannot write " + path + ": " + reason()};
  if (::close(fd) != 0 && written) written = Error{"cannot write " + path + ": " + reason()};
  if (written && std::rename(pattern.c_str(), path.c_str()) != 0) {
    written = Error{"cannot write " + path + ": " + reason()};
  }
  if (!written) ::unlink(pattern.c_str());
  return written;
}

Status write_stdout(const std::string& bytes) {
  std::fflush(stdout);  // anything printed through stdio goes first
  return write_all(STDOUT_FILENO, bytes, "standard output");
}

}  // namespace fps::tool
