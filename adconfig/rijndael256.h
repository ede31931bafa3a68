#pragma once
// Rijndael with a 256-bit block and a 256-bit key (8 columns, 14 rounds, row shifts 1, 3, 4).
// This is not AES: AES fixes the block at 128 bits, so no common library offers it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace fps {

class Rijndael256 {
 public:
  static constexpr std::size_t kBlockSize = 32;  // bytes
  static constexpr std::size_t kKeySize = 32;    // bytes
  static constexpr int kRounds = 14;

  // How blocks are computed: `tables` anywhere; `aes_ni` with the 128-bit AES instructions;
  // `vaes` like `aes_ni` but CBC decryption runs eight blocks at a time in 256-bit registers.
  // `automatic` takes the fastest one this CPU has.
  enum class Engine { automatic, tables, aes_ni, vaes };

  // Expands the key once; the object then serves any number of blocks. Asking for an engine
  // the CPU lacks is a programming error (check engine_available() first).
  explicit Rijndael256(std::span<const std::uint8_t, kKeySize> key, Engine engine = Engine::automatic);
  ~Rijndael256();  // wipes the round keys
  Rijndael256(const Rijndael256&) = delete;
  Rijndael256& operator=(const Rijndael256&) = delete;

  // Whether this CPU (and OS, for 256-bit registers) can run `engine`.
  static bool engine_available(Engine engine);
  // The engine chosen at construction (never `automatic`).
  Engine engine() const { return engine_; }

  // One block; `in` and `out` may be the same buffer.
  void encrypt_block(std::span<const std::uint8_t, kBlockSize> in, std::span<std::uint8_t, kBlockSize> out) const;
  void decrypt_block(std::span<const std::uint8_t, kBlockSize> in, std::span<std::uint8_t, kBlockSize> out) const;

  // CBC over whole blocks (no padding here). `in` and `out` have the same size, a multiple of
  // 32 bytes, and are either the same buffer or do not overlap.
  void cbc_encrypt(std::span<const std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out) const;
  void cbc_decrypt(std::span<const std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                   std::span<std::uint8_t> out) const;

 private:
  static constexpr std::size_t kRoundKeyWords = 8 * (kRounds + 1);

  // Encryption round keys, and the decryption keys of the equivalent inverse cipher (in the
  // order they are used, inner ones passed through InvMixColumns). Column words, row 0 in the
  // low byte, so their memory image on a little-endian CPU is the byte order of the state.
  alignas(16) std::array<std::uint32_t, kRoundKeyWords> enc_keys_{};
  alignas(16) std::array<std::uint32_t, kRoundKeyWords> dec_keys_{};
  Engine engine_ = Engine::tables;
};

}  // namespace fps
