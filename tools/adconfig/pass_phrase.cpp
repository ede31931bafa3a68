#include "tools/adconfig/pass_phrase.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fps::tool {
namespace {

// The longest first line a pass phrase file may have, in bytes (its line break not counted).
constexpr std::size_t kMaxLineBytes = 1024;

// The first line of the pass phrase file, read no further than its line break, so a device or
// a pipe given by mistake is never read to its end. Errors never name the file: the user may
// have typed the pass phrase itself where its file name belongs.
Result<std::string> read_first_line(const std::string& file) {
  auto failed = [](const std::string& why) { return Error{"cannot read the pass phrase file: " + why}; };
  // A FIFO is allowed ("--pass-phrase-file <(pass show ...)"): it is read up to a line break only.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return failed(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    std::string why = S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(errno);
    ::close(fd);
    return failed(why);
  }
  std::string line;
  char buffer[256];
  while (line.find('\n') == std::string::npos && line.size() <= kMaxLineBytes + 1) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      std::string why = std::strerror(errno);
      ::close(fd);
      return failed(why);
    }
    line.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  line = line.substr(0, line.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxLineBytes) return Error{"the pass phrase file's first line is longer than 1 KiB"};
  return line;
}

}  // namespace

Result<std::string> read_pass_phrase(const std::optional<std::string>& file) {
  if (file) {
    Result<std::string> line = read_first_line(*file);
    if (!line) return Error{line.error()};
    if (line.value().empty()) return Error{"the pass phrase file starts with an empty line"};
    return line;
  }
  const char* value = std::getenv(kPassPhraseVariable);
  if (value == nullptr || *value == '\0') {
    return Error{std::string("no pass phrase: set ") + kPassPhraseVariable + " or use --pass-phrase-file FILE"};
  }
  return std::string(value);
}

}  // namespace fps::tool
