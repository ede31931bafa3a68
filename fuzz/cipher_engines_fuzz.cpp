// Fuzz target: every engine of the block cipher (Rijndael tables, AES instructions, VAES) and
// of the key derivation (portable SHA-1, SHA instructions) gives the same bytes for the same
// inputs. An engine this CPU lacks is left out; the tables and the portable SHA-1 always run
// and are the reference.
//
// Input: 32 bytes of key, 32 of IV, then the data (cut to whole 32-byte blocks, for the
// cipher; all of it, split in two at its middle into password and salt, for the derivation).
// The first data byte, when there is one, also picks 1 to 4 iterations and an output of 1 to
// 64 bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "adconfig/pbkdf2_sha1.h"
#include "adconfig/rijndael256.h"

namespace {

using fps::Rijndael256;
using Engine = Rijndael256::Engine;

struct CipherOutputs {
  std::array<std::uint8_t, 32> block_encrypted{};
  std::array<std::uint8_t, 32> block_decrypted{};
  std::vector<std::uint8_t> cbc_encrypted;
  std::vector<std::uint8_t> cbc_decrypted;
  std::vector<std::uint8_t> cbc_in_place;  // decryption with input and output the same buffer
};

CipherOutputs run_cipher(Engine engine, std::span<const std::uint8_t, 32> key, std::span<const std::uint8_t, 32> iv,
                         std::span<const std::uint8_t> data) {
  const Rijndael256 cipher(key, engine);
  CipherOutputs out;
  cipher.encrypt_block(iv, out.block_encrypted);
  cipher.decrypt_block(iv, out.block_decrypted);
  out.cbc_encrypted.resize(data.size());
  out.cbc_decrypted.resize(data.size());
  cipher.cbc_encrypt(iv, data, out.cbc_encrypted);
  cipher.cbc_decrypt(iv, data, out.cbc_decrypted);
  out.cbc_in_place.assign(data.begin(), data.end());
  cipher.cbc_decrypt(iv, out.cbc_in_place, out.cbc_in_place);
  return out;
}

bool same(const CipherOutputs& a, const CipherOutputs& b) {
  return a.block_encrypted == b.block_encrypted && a.block_decrypted == b.block_decrypted &&
         a.cbc_encrypted == b.cbc_encrypted && a.cbc_decrypted == b.cbc_decrypted && a.cbc_in_place == b.cbc_in_place;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 64) return 0;
  const std::span<const std::uint8_t> input(data, size);
  const auto key = input.subspan<0, 32>();
  const auto iv = input.subspan<32, 32>();
  const std::span<const std::uint8_t> rest = input.subspan(64);
  const std::span<const std::uint8_t> blocks = rest.first(rest.size() / 32 * 32);

  const CipherOutputs reference = run_cipher(Engine::tables, key, iv, blocks);
  // Decrypting what was encrypted gives the data back.
  {
    const Rijndael256 cipher(key, Engine::tables);
    std::vector<std::uint8_t> back(blocks.size());
    cipher.cbc_decrypt(iv, reference.cbc_encrypted, back);
    if (!std::equal(back.begin(), back.end(), blocks.begin())) __builtin_trap();
  }
  for (Engine engine : {Engine::aes_ni, Engine::vaes}) {
    if (!Rijndael256::engine_available(engine)) continue;
    if (!same(run_cipher(engine, key, iv, blocks), reference)) __builtin_trap();
  }

  if (fps::sha1_sha_ni_available()) {
    const int iterations = rest.empty() ? 1 : 1 + rest[0] % 4;
    const std::size_t length = rest.empty() ? 20 : 1 + rest[0] % 64;
    const std::span<const std::uint8_t> password = rest.first(rest.size() / 2);
    const std::span<const std::uint8_t> salt = rest.subspan(rest.size() / 2);
    std::vector<std::uint8_t> portable(length), fast(length);
    fps::pbkdf2_hmac_sha1(password, salt, iterations, portable, fps::Sha1Engine::portable);
    fps::pbkdf2_hmac_sha1(password, salt, iterations, fast, fps::Sha1Engine::sha_ni);
    if (portable != fast) __builtin_trap();
  }
  return 0;
}
