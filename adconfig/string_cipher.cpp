/*
 * Packs text into a self-contained encrypted envelope and unpacks it again. Both directions derive
 * the key from the pass phrase and the envelope's own salt, so nothing but the phrase has to be
 * known beforehand. Unpacking checks the sizes first, then derives the key, decrypts and strips
 * the padding; packing lays out salt, IV and padded text in one buffer and encrypts the tail in
 * place.
 */
#include "adconfig/string_cipher.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstddef>
#include <span>

#include "adconfig/base64.h"
#include "adconfig/pbkdf2_sha1.h"
#include "adconfig/rijndael256.h"

namespace fps {
namespace {

constexpr std::size_t kPartBytes = StringCipher::Keysize / 8;  // salt, IV, key, block
// One constant stands for four sizes; if Keysize moved away from 256, the build would stop here
// instead of cutting the envelope at wrong offsets.
static_assert(kPartBytes == Rijndael256::kBlockSize && kPartBytes == Rijndael256::kKeySize);

// A view, not a copy: the text must outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The 32-byte key for a pass phrase and salt; the caller wipes it.
std::array<std::uint8_t, kPartBytes> derive_key(std::string_view pass_phrase, std::span<const std::uint8_t> salt) {
  std::array<std::uint8_t, kPartBytes> key{};
  pbkdf2_hmac_sha1(bytes_of(pass_phrase), salt, StringCipher::DerivationIterations, key);
  return key;
}

}  // namespace

Result<std::string> StringCipher::Decrypt(std::string_view cipherText, std::string_view passPhrase) {
  Result<Bytes> decoded = base64_decode(cipherText);
  if (!decoded) return Error{"configuration document is " + decoded.error()};
  Bytes& envelope = decoded.value();
  // This must come before the subtraction below, which is unsigned and would wrap for fewer than
  // 64 bytes.
  if (envelope.size() < 2 * kPartBytes) {
    return Error{"configuration document too short: " + std::to_string(envelope.size()) +
                 " bytes after Base64, salt and IV alone take 64"};
  }
  const std::size_t cipher_bytes = envelope.size() - 2 * kPartBytes;
  // A 96-byte envelope leaves 32 bytes, one block; 100 leaves 36 and is refused. Refusing zero
  // also guarantees that plain.back() below has a byte to read.
  if (cipher_bytes == 0 || cipher_bytes % kPartBytes != 0) {
    return Error{"configuration document ciphertext of " + std::to_string(cipher_bytes) +
                 " bytes is not a whole, non-zero number of 32-byte blocks"};
  }
  const std::span<const std::uint8_t> all(envelope);
  const auto salt = all.subspan<0, kPartBytes>();
  const auto iv = all.subspan<kPartBytes, kPartBytes>();

  std::array<std::uint8_t, kPartBytes> key = derive_key(passPhrase, salt);
  Bytes plain(cipher_bytes);
  {
    // The inner scope ends the cipher's life as soon as the text is out, and its destructor wipes
    // the round keys.
    const Rijndael256 cipher(key);
    cipher.cbc_decrypt(iv, all.subspan(2 * kPartBytes), plain);
  }
  OPENSSL_cleanse(key.data(), key.size());

  // PKCS#7: 1 to 32 bytes, each holding the count.
  const std::size_t pad = plain.back();
  // A count of 0 or above 32 fails at once. With at least 32 bytes in the buffer, the loop cannot
  // run past its start. If the last byte is 5, the last five bytes must all be 5.
  bool padded = pad >= 1 && pad <= kPartBytes;
  for (std::size_t i = 0; padded && i < pad; ++i) {
    padded = plain[plain.size() - 1 - i] == pad;
  }
  if (!padded) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return Error{
        "configuration document has bad padding after decryption: wrong pass phrase or damaged "
        "document"};
  }
  // The text is copied out before the buffer is wiped. A pad of 32 on a single block gives the
  // empty text.
  std::string text(reinterpret_cast<const char*>(plain.data()), plain.size() - pad);
  OPENSSL_cleanse(plain.data(), plain.size());
  return text;
}

Result<std::string> StringCipher::Encrypt(std::string_view plainText, std::string_view passPhrase) {
  const std::array<std::uint8_t, kPartBytes> salt = Generate256BitsOfRandomEntropy();
  const std::array<std::uint8_t, kPartBytes> iv = Generate256BitsOfRandomEntropy();

  // 40 bytes of text get 24 of padding, making 64; 32 bytes get a whole extra block, so the last
  // byte is a count in every case.
  const std::size_t pad = kPartBytes - plainText.size() % kPartBytes;  // 1..32
  Bytes envelope(2 * kPartBytes + plainText.size() + pad);
  std::copy(salt.begin(), salt.end(), envelope.begin());
  std::copy(iv.begin(), iv.end(), envelope.begin() + kPartBytes);
  const std::span<std::uint8_t> body = std::span(envelope).subspan(2 * kPartBytes);
  std::copy(plainText.begin(), plainText.end(), body.begin());
  std::fill(body.begin() + static_cast<std::ptrdiff_t>(plainText.size()), body.end(), static_cast<std::uint8_t>(pad));

  std::array<std::uint8_t, kPartBytes> key = derive_key(passPhrase, salt);
  {
    const Rijndael256 cipher(key);
    // Input and output are the same span, which cbc_encrypt allows; salt and IV ahead of it stay
    // readable.
    cipher.cbc_encrypt(iv, body, body);
  }
  OPENSSL_cleanse(key.data(), key.size());
  return base64_encode(envelope);
}

std::array<std::uint8_t, 32> StringCipher::Generate256BitsOfRandomEntropy() {
  std::array<std::uint8_t, 32> bytes{};
  FPS_ASSERT(RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1, "the secure random generator failed");
  return bytes;
}

}  // namespace fps
