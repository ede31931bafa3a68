/*
 * Opens an encrypted configuration document, checking its size both before and after decryption.
 */
#include "adconfig/document_text.h"

#include "adconfig/string_cipher.h"

namespace fps {

std::string_view without_byte_order_mark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  // substr stops at the text's end, so a text shorter than three bytes simply fails to match.
  if (text.substr(0, kMark.size()) == kMark) text.remove_prefix(kMark.size());
  return text;
}

Error too_large(std::string_view what) { return Error{std::string(what) + " is larger than " + kMaxDocumentText}; }

Result<std::string> open_envelope(std::string_view envelope, std::string_view pass_phrase) {
  if (envelope.size() > kMaxEnvelopeBytes) return too_large("configuration document");
  Result<std::string> text = StringCipher::Decrypt(without_byte_order_mark(envelope), pass_phrase);
  if (!text) return text;
  // Still needed after the first check: an envelope without line breaks can fit its limit yet hold
  // more.
  if (text.value().size() > kMaxDocumentBytes) return too_large("configuration document");
  return text;
}

}  // namespace fps
