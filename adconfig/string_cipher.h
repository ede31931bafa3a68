#pragma once
// StringCipher: the text cipher of configuration documents. An envelope is the Base64 text of
// salt (32 bytes) || IV (32 bytes) || Rijndael-256 CBC ciphertext of the PKCS#7-padded UTF-8
// text, keyed by PBKDF2-HMAC-SHA1 of the pass phrase and salt. Stateless; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace fps {

class StringCipher {
 public:
  static constexpr int Keysize = 256;                // bits of key, salt, IV and block each
  static constexpr int DerivationIterations = 1000;  // PBKDF2 rounds per document

  // The text inside an envelope, byte for byte as it was encrypted (UTF-8 is not checked).
  // Fails, with a text saying which, when the envelope is not Base64, is shorter than salt and
  // IV, carries no ciphertext or a partial block, or unpads badly (wrong pass phrase or damaged
  // document). A wrong pass phrase passes the padding check about once in 255 and yields
  // garbage, which the XML reader then rejects.
  static Result<std::string> Decrypt(std::string_view cipherText, std::string_view passPhrase);

  // An envelope of `plainText` under a fresh random salt and IV, so two calls never agree.
  // The empty text gives 96 bytes (one block of padding) before Base64.
  static Result<std::string> Encrypt(std::string_view plainText, std::string_view passPhrase);

  // 32 bytes from OpenSSL's secure generator; its failure is treated as a platform fault
  // (assertion), since nothing sensible can be encrypted without it.
  static std::array<std::uint8_t, 32> Generate256BitsOfRandomEntropy();
};

}  // namespace fps
