#pragma once
// Base64 (standard alphabet "A-Za-z0-9+/", '=' padding), as configuration documents carry it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/result.h"

namespace fps {

// Encodes with padding and without line breaks.
std::string base64_encode(std::span<const std::uint8_t> bytes);

// Decodes the way the publishers' runtime does: spaces, tabs, CR and LF anywhere are skipped;
// non-zero unused bits in the last character are accepted (and dropped). Any other character
// outside the alphabet, '=' anywhere but in the last one or two places, or a length (whitespace
// skipped) that is not a multiple of 4 is an error naming the fault. The empty text decodes to
// no bytes.
Result<Bytes> base64_decode(std::string_view text);

}  // namespace fps
