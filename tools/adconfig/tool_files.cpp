#include "tools/adconfig/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fps::tool {
namespace {

std::string reason() { return std::strerror(errno); }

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

Result<std::string> read_bounded(int fd, const std::string& name, std::size_t limit,
                                 const std::string& limit_text) {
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

Result<std::string> read_file(const std::string& path) {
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
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxInputBytes) {
    ::close(fd);
    return Error{path + ": larger than " + kMaxInputText};
  }
  Result<std::string> bytes = read_bounded(fd, path, kMaxInputBytes, kMaxInputText);
  ::close(fd);
  return bytes;
}

Result<std::string> read_stdin() {
  return read_bounded(STDIN_FILENO, "standard input", kMaxInputBytes, kMaxInputText);
}

Status write_file_atomically(const std::string& path, const std::string& bytes) {
  std::filesystem::path target(path);
  std::filesystem::path folder = target.parent_path().empty() ? "." : target.parent_path();
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Error{"cannot write " + path + ": " + reason()};
  Status written = write_all(fd, bytes, path);
  if (written && ::fsync(fd) != 0) written = Error{"cannot write " + path + ": " + reason()};
  if (::close(fd) != 0 && written) written = Error{"cannot write " + path + ": " + reason()};
  // mkstemp makes the file private; a document is not a secret, so it gets the usual mode.
  if (written && ::chmod(pattern.c_str(), 0644) != 0)
    written = Error{"cannot write " + path + ": " + reason()};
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
