#pragma once
// What every reader of configuration documents (the game's loader chain, the publisher's
// tool) agrees on: how large a document may be, and that one leading UTF-8 byte order mark
// of a document's text (the envelope or the XML) is skipped, as text editors add one.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace fps {

// The most a configuration document's XML may hold, in bytes.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{8} << 20;
// How the limit is named in errors.
inline constexpr const char* kMaxDocumentText = "8 MiB";

// The most an envelope of such a document may hold: the Base64 text of salt, IV and the
// padded ciphertext, with room for a line break pair every 64 characters, a byte order mark
// and a final line break. Whatever encrypts a document up to kMaxDocumentBytes fits.
inline constexpr std::size_t kMaxEnvelopeBytes = [] {
  const std::size_t payload = 64 + (kMaxDocumentBytes / 32 + 1) * 32;
  const std::size_t base64 = (payload + 2) / 3 * 4;
  return base64 + base64 / 32 + 8;
}();

// `text` without one leading UTF-8 byte order mark (EF BB BF); anything else unchanged.
std::string_view without_byte_order_mark(std::string_view text);

// The XML inside an envelope: the envelope's size is checked, its byte order mark skipped,
// and the decrypted text checked against kMaxDocumentBytes. Errors say which limit or which
// step failed, as StringCipher::Decrypt does.
Result<std::string> open_envelope(std::string_view envelope, std::string_view pass_phrase);

// The error of a text over `limit` bytes: "configuration document is larger than 8 MiB".
Error too_large(std::string_view what);

}  // namespace fps
