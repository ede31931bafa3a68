#include "tools/adconfig/tool_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fps::tool {
namespace {

std::string reason() { return std::strerror(errno); }

// Reads the open descriptor `fd` to its end.
Result<std::string> read_all(int fd, const std::string& name) {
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
  }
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

Result<std::string> read_file(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) return Error{"cannot read " + path + ": it is a folder"};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error{"cannot read " + path + ": " + reason()};
  Result<std::string> bytes = read_all(fd, path);
  ::close(fd);
  return bytes;
}

Result<std::string> read_stdin() { return read_all(STDIN_FILENO, "standard input"); }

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
