// Speed of the configuration document cipher and its parts, beside OpenSSL's nearest
// equivalents: PBKDF2-HMAC-SHA1 with the same parameters, and AES-256-CBC (128-bit blocks, the
// closest thing OpenSSL has to our 256-bit-block Rijndael) over the same buffer.
// BM_Rijndael256CbcDecrypt1M runs the engine picked for this CPU; the AesNi and Tables
// variants show the slower engines other CPUs fall back to.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "adconfig/pbkdf2_sha1.h"
#include "adconfig/rijndael256.h"
#include "adconfig/string_cipher.h"
#include "platform/result.h"

namespace {

// Shared by the document and PBKDF2 benchmarks, so both sides of a comparison hash the same 15
// characters.
constexpr std::string_view kPass = "AbCdEfGhIjKlMnO";
constexpr std::size_t kMebibyte = 1 << 20;

// Repeatable filler bytes: 7, 138, then 269 cut to 13. As 131 is odd, all 256 values occur before
// the sequence repeats.
std::vector<std::uint8_t> pattern(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i * 131 + 7);
  return out;
}

void BM_DecryptDocument4K(benchmark::State& state) {
  std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>";
  while (document.size() < 4096 - 10) document += "<k v=\"1\"/>";
  // The closing tag has 9 characters, so the document ends up at exactly 4096 bytes. The opening
  // text has 47 characters and 404 elements of 10 bring it to 4087, so nothing is cut here; with
  // another opening length this could cut an element short or add a NUL byte.
  document.resize(4096 - 9);
  document += "</config>";
  // Encrypted once, outside the timed loop, so only decryption is measured.
  const std::string envelope = fps::StringCipher::Encrypt(document, kPass).value();
  for (auto _ : state) {
    fps::Result<std::string> text = fps::StringCipher::Decrypt(envelope, kPass);
    FPS_ASSERT(text.ok(), "benchmark document must decrypt");
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(document.size()));
}
BENCHMARK(BM_DecryptDocument4K);

// SHA-1 yields 20 bytes a block, so a 32-byte key takes two blocks of 1000 rounds each, 2000
// rounds per iteration.
void BM_Pbkdf2Sha1_1000(benchmark::State& state) {
  const std::vector<std::uint8_t> salt = pattern(32);
  std::array<std::uint8_t, 32> key{};
  for (auto _ : state) {
    fps::pbkdf2_hmac_sha1({reinterpret_cast<const std::uint8_t*>(kPass.data()), kPass.size()}, salt, 1000, key);
    benchmark::DoNotOptimize(key);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Pbkdf2Sha1_1000);

// Same input as BM_Pbkdf2Sha1_1000 but with the engine fixed, so the two figures differ only by
// the choice of engine.
void BM_Pbkdf2Sha1Portable_1000(benchmark::State& state) {
  const std::vector<std::uint8_t> salt = pattern(32);
  std::array<std::uint8_t, 32> key{};
  for (auto _ : state) {
    fps::pbkdf2_hmac_sha1({reinterpret_cast<const std::uint8_t*>(kPass.data()), kPass.size()}, salt, 1000, key,
                          fps::Sha1Engine::portable);
    benchmark::DoNotOptimize(key);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Pbkdf2Sha1Portable_1000);

void BM_OpenSslPbkdf2Sha1_1000(benchmark::State& state) {
  const std::vector<std::uint8_t> salt = pattern(32);
  std::array<std::uint8_t, 32> key{};
  for (auto _ : state) {
    const int ok =
        PKCS5_PBKDF2_HMAC_SHA1(kPass.data(), static_cast<int>(kPass.size()), salt.data(), static_cast<int>(salt.size()),
                               1000, static_cast<int>(key.size()), key.data());
    FPS_ASSERT(ok == 1, "OpenSSL PBKDF2 failed");
    benchmark::DoNotOptimize(key);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_OpenSslPbkdf2Sha1_1000);

// Common body of the Rijndael benchmarks. The cipher is built before the timed loop, so key set-up
// is not part of the figure.
void rijndael_cbc_decrypt(benchmark::State& state, fps::Rijndael256::Engine engine) {
  if (!fps::Rijndael256::engine_available(engine)) {
    // SkipWithError does not leave the function, so the return is what keeps an engine this CPU
    // cannot run from being used.
    state.SkipWithError("this CPU lacks the instructions of that engine");
    return;
  }
  const std::vector<std::uint8_t> key_bytes = pattern(32);
  std::array<std::uint8_t, 32> key{};
  std::copy(key_bytes.begin(), key_bytes.end(), key.begin());
  const std::array<std::uint8_t, 32> iv{};
  const fps::Rijndael256 cipher(key, engine);
  const std::vector<std::uint8_t> in = pattern(kMebibyte);
  std::vector<std::uint8_t> out(kMebibyte);
  for (auto _ : state) {
    // The input is a plain pattern, not real ciphertext, which CBC accepts as long as it is whole
    // blocks: 1 MiB is 32768 blocks of 32 bytes.
    cipher.cbc_decrypt(iv, in, out);
    benchmark::DoNotOptimize(out.data());
    // Makes the compiler treat the bytes written to out as observed, so it cannot drop the writes.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kMebibyte));
}

void BM_Rijndael256CbcDecrypt1M(benchmark::State& state) {
  rijndael_cbc_decrypt(state, fps::Rijndael256::Engine::automatic);
}
BENCHMARK(BM_Rijndael256CbcDecrypt1M);

void BM_Rijndael256AesNiCbcDecrypt1M(benchmark::State& state) {
  rijndael_cbc_decrypt(state, fps::Rijndael256::Engine::aes_ni);
}
BENCHMARK(BM_Rijndael256AesNiCbcDecrypt1M);

void BM_Rijndael256TablesCbcDecrypt1M(benchmark::State& state) {
  rijndael_cbc_decrypt(state, fps::Rijndael256::Engine::tables);
}
BENCHMARK(BM_Rijndael256TablesCbcDecrypt1M);

void BM_Aes256CbcDecrypt1M(benchmark::State& state) {
  const std::vector<std::uint8_t> key = pattern(32);
  const std::array<std::uint8_t, 16> iv{};
  const std::vector<std::uint8_t> in = pattern(kMebibyte);
  // One spare block, since OpenSSL's update call may need room for the input length plus a block
  // when padding is on.
  std::vector<std::uint8_t> out(kMebibyte + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  FPS_ASSERT(ctx != nullptr, "EVP_CIPHER_CTX_new failed");
  for (auto _ : state) {
    int written = 0;
    // CBC state carries over from one update to the next, so each iteration starts again from the
    // zero IV. This puts key set-up inside the timed loop, unlike in rijndael_cbc_decrypt.
    FPS_ASSERT(EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) == 1,
               "EVP_DecryptInit_ex failed");
    // With padding on, the update would hold back the last block for a final call, which this loop
    // does not make. With it off, all 65536 blocks of 16 bytes come out of the one update.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    FPS_ASSERT(EVP_DecryptUpdate(ctx, out.data(), &written, in.data(), static_cast<int>(in.size())) == 1,
               "EVP_DecryptUpdate failed");
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  EVP_CIPHER_CTX_free(ctx);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(kMebibyte));
}
BENCHMARK(BM_Aes256CbcDecrypt1M);

}  // namespace
