#include "tools/adconfig/pass_phrase.h"

#include <cstdlib>

#include "tools/adconfig/tool_files.h"

namespace fps::tool {

Result<std::string> read_pass_phrase(const std::optional<std::string>& file) {
  if (file) {
    Result<std::string> text = read_file(*file);
    if (!text) return Error{"pass phrase file: " + text.error()};
    std::string line = text.value().substr(0, text.value().find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) return Error{"the pass phrase file " + *file + " starts with an empty line"};
    return line;
  }
  const char* value = std::getenv(kPassPhraseVariable);
  if (value == nullptr || *value == '\0') {
    return Error{std::string("no pass phrase: set ") + kPassPhraseVariable +
                 " or use --pass-phrase-file FILE"};
  }
  return std::string(value);
}

}  // namespace fps::tool
