#pragma once
// The count of attributes per element, taken from a document's raw text before the XML
// reader sees it: the reader checks every attribute of an element against every other for
// duplicates, so one element with tens of thousands of attributes holds the frame for
// seconds or minutes.

#include <cstddef>
#include <string_view>

#include "platform/result.h"

namespace fps {

// The most attributes one element may carry. An ADDIDs element uses about 75.
inline constexpr std::size_t kMaxAttributesPerElement = 128;

// Refuses `text` when a start tag carries more than kMaxAttributesPerElement attributes
// ("configuration document is refused: an element on line 3 holds more than 128
// attributes, ..."), or when it holds a document type declaration, whose entities could
// carry such an element out of sight of this count. Comments, CDATA sections and
// processing instructions are skipped; whatever else is malformed is left to the reader.
Status check_attribute_count(std::string_view text);

}  // namespace fps
