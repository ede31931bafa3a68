// Fuzz target: StringCipher::Decrypt must return a result for any envelope and pass phrase,
// without crashing or tripping a sanitizer.
//
// Input: the pass phrase, a '\n', then the envelope text (which may itself hold line breaks,
// as Base64 skips them). Without a '\n' the whole input is the envelope and the pass phrase
// is empty.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adconfig/base64.h"
#include "adconfig/string_cipher.h"
#include "platform/result.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\n');
  const std::string_view pass = split == std::string_view::npos ? "" : input.substr(0, split);
  const std::string_view envelope = split == std::string_view::npos ? input : input.substr(split + 1);

  // Whatever decodes must encode back to something that decodes to the same bytes.
  const fps::Result<fps::Bytes> raw = fps::base64_decode(envelope);
  if (raw.ok()) {
    const fps::Result<fps::Bytes> again = fps::base64_decode(fps::base64_encode(raw.value()));
    FPS_ASSERT(again.ok() && again.value() == raw.value(), "Base64 round trip changed the bytes");
  } else {
    FPS_ASSERT(!raw.error().empty(), "a Base64 failure without a text");
  }

  const fps::Result<std::string> text = fps::StringCipher::Decrypt(envelope, pass);
  if (!text.ok()) {
    FPS_ASSERT(!text.error().empty(), "a decryption failure without a text");
    const bool says_base64 = text.error().find("not valid Base64") != std::string::npos;
    FPS_ASSERT(raw.ok() != says_base64, "Decrypt and base64_decode disagree about the envelope");
    return 0;
  }
  // A text came out: the envelope held at least salt, IV and one block, and the text
  // survives a fresh encryption under the same pass phrase.
  FPS_ASSERT(raw.ok() && raw.value().size() >= 96, "decrypted an envelope too short to hold one");
  const fps::Result<std::string> envelope_again = fps::StringCipher::Encrypt(text.value(), pass);
  FPS_ASSERT(envelope_again.ok(), "encryption failed");
  const fps::Result<std::string> back = fps::StringCipher::Decrypt(envelope_again.value(), pass);
  FPS_ASSERT(back.ok() && back.value() == text.value(), "encrypt/decrypt round trip failed");
  return 0;
}
