#include "adconfig/attribute_count.h"

#include <algorithm>
#include <string>

namespace fps {
namespace {

// The position just past `end` from `from`, or the text's end when it never comes (the
// reader then reports the unclosed construct).
std::size_t past(std::string_view text, std::size_t from, std::string_view end) {
  const std::size_t at = text.find(end, from);
  return at == std::string_view::npos ? text.size() : at + end.size();
}

std::size_t line_of(std::string_view text, std::size_t position) {
  return 1 +
         static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(position), '\n'));
}

}  // namespace

Status check_attribute_count(std::string_view text) {
  std::size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      i = past(text, i + 4, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      i = past(text, i + 9, "]]>");
    } else if (rest.starts_with("<?")) {
      i = past(text, i + 2, "?>");
    } else if (rest.starts_with("<!DOCTYPE")) {
      return Error{"configuration document is not accepted: it has a document type declaration"};
    } else {
      // A start tag (or an end tag, or something malformed): every "=" outside quoted
      // values up to the closing ">" introduces one attribute value.
      const std::size_t start = i;
      std::size_t count = 0;
      char quote = 0;
      for (++i; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '=') {
          if (++count > kMaxAttributesPerElement) {
            return Error{"configuration document is refused: an element on line " +
                         std::to_string(line_of(text, start)) + " holds more than " +
                         std::to_string(kMaxAttributesPerElement) + " attributes"};
          }
        } else if (c == '>' || c == '<') {
          break;
        }
      }
    }
  }
  return ok_status();
}

}  // namespace fps
