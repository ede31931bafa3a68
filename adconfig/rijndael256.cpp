#include "adconfig/rijndael256.h"

#include <openssl/crypto.h>

#include <cstring>
#include <functional>

#include "platform/result.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define FPS_RIJNDAEL_X86 1
#endif

namespace fps {
namespace {

// ---- Field arithmetic and the tables, all built at compile time ----

constexpr std::uint8_t xtime(std::uint8_t x) {
  return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) != 0 ? 0x1B : 0x00));
}

constexpr std::uint8_t gf_mul(std::uint8_t a, std::uint8_t b) {
  std::uint8_t product = 0;
  while (b != 0) {
    if ((b & 1) != 0) product ^= a;
    a = xtime(a);
    b >>= 1;
  }
  return product;
}

constexpr std::uint8_t rotl8(std::uint8_t x, int n) { return static_cast<std::uint8_t>((x << n) | (x >> (8 - n))); }

constexpr std::uint32_t rotl32(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Column words hold row 0 in the low byte.
constexpr std::uint32_t column(std::uint8_t r0, std::uint8_t r1, std::uint8_t r2, std::uint8_t r3) {
  return std::uint32_t{r0} | (std::uint32_t{r1} << 8) | (std::uint32_t{r2} << 16) | (std::uint32_t{r3} << 24);
}

struct Tables {
  std::array<std::uint8_t, 256> sbox{};
  std::array<std::uint8_t, 256> inv_sbox{};
  // te[r][x]: MixColumns of S(x) standing in row r; td[r][x]: InvMixColumns of S^-1(x).
  std::array<std::array<std::uint32_t, 256>, 4> te{};
  std::array<std::array<std::uint32_t, 256>, 4> td{};
};

constexpr Tables make_tables() {
  Tables t;
  // Multiplicative inverses through powers of the generator 3.
  std::array<std::uint8_t, 256> exp{};
  std::array<std::uint8_t, 256> log{};
  std::uint8_t p = 1;
  for (int i = 0; i < 255; ++i) {
    exp[i] = p;
    log[p] = static_cast<std::uint8_t>(i);
    p = static_cast<std::uint8_t>(p ^ xtime(p));
  }
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t inv = x == 0 ? 0 : exp[(255 - log[x]) % 255];
    const auto s =
        static_cast<std::uint8_t>(inv ^ rotl8(inv, 1) ^ rotl8(inv, 2) ^ rotl8(inv, 3) ^ rotl8(inv, 4) ^ 0x63);
    t.sbox[x] = s;
    t.inv_sbox[s] = static_cast<std::uint8_t>(x);
  }
  for (int x = 0; x < 256; ++x) {
    const std::uint8_t s = t.sbox[x];
    const std::uint8_t si = t.inv_sbox[x];
    const std::uint32_t e = column(gf_mul(s, 2), s, s, gf_mul(s, 3));
    const std::uint32_t d = column(gf_mul(si, 14), gf_mul(si, 9), gf_mul(si, 13), gf_mul(si, 11));
    for (int r = 0; r < 4; ++r) {
      t.te[r][x] = r == 0 ? e : rotl32(e, 8 * r);
      t.td[r][x] = r == 0 ? d : rotl32(d, 8 * r);
    }
  }
  return t;
}

constexpr Tables kTables = make_tables();

constexpr int kNb = 8;                      // columns of the state
constexpr int kNk = 8;                      // columns of the key
constexpr int kRowShift[4] = {0, 1, 3, 4};  // ShiftRows offsets for an 8-column state

std::uint8_t byte_of(std::uint32_t w, int r) { return static_cast<std::uint8_t>(w >> (8 * r)); }

std::uint32_t load_column(const std::uint8_t* p) { return column(p[0], p[1], p[2], p[3]); }

void store_column(std::uint32_t w, std::uint8_t* p) {
  for (int r = 0; r < 4; ++r) p[r] = byte_of(w, r);
}

std::uint32_t sub_word(std::uint32_t w) {
  return column(kTables.sbox[byte_of(w, 0)], kTables.sbox[byte_of(w, 1)], kTables.sbox[byte_of(w, 2)],
                kTables.sbox[byte_of(w, 3)]);
}

std::uint32_t inv_mix_column(std::uint32_t w) {
  // td includes S^-1, so feeding S(x) leaves InvMixColumns alone.
  return kTables.td[0][kTables.sbox[byte_of(w, 0)]] ^ kTables.td[1][kTables.sbox[byte_of(w, 1)]] ^
         kTables.td[2][kTables.sbox[byte_of(w, 2)]] ^ kTables.td[3][kTables.sbox[byte_of(w, 3)]];
}

// ---- Table engine ----

void encrypt_tables(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t s[kNb];
  std::uint32_t t[kNb];
  for (int c = 0; c < kNb; ++c) s[c] = load_column(in + 4 * c) ^ rk[c];
  for (int round = 1; round < Rijndael256::kRounds; ++round) {
    rk += kNb;
#pragma GCC unroll 8
    for (int c = 0; c < kNb; ++c) {
      t[c] = kTables.te[0][byte_of(s[c], 0)] ^ kTables.te[1][byte_of(s[(c + kRowShift[1]) % kNb], 1)] ^
             kTables.te[2][byte_of(s[(c + kRowShift[2]) % kNb], 2)] ^
             kTables.te[3][byte_of(s[(c + kRowShift[3]) % kNb], 3)] ^ rk[c];
    }
    std::memcpy(s, t, sizeof s);
  }
  rk += kNb;
#pragma GCC unroll 8
  for (int c = 0; c < kNb; ++c) {
    const std::uint32_t w = column(
        kTables.sbox[byte_of(s[c], 0)], kTables.sbox[byte_of(s[(c + kRowShift[1]) % kNb], 1)],
        kTables.sbox[byte_of(s[(c + kRowShift[2]) % kNb], 2)], kTables.sbox[byte_of(s[(c + kRowShift[3]) % kNb], 3)]);
    store_column(w ^ rk[c], out + 4 * c);
  }
}

void decrypt_tables(const std::uint32_t* dk, const std::uint8_t* in, std::uint8_t* out) {
  std::uint32_t s[kNb];
  std::uint32_t t[kNb];
  for (int c = 0; c < kNb; ++c) s[c] = load_column(in + 4 * c) ^ dk[c];
  for (int round = 1; round < Rijndael256::kRounds; ++round) {
    dk += kNb;
#pragma GCC unroll 8
    for (int c = 0; c < kNb; ++c) {
      t[c] = kTables.td[0][byte_of(s[c], 0)] ^ kTables.td[1][byte_of(s[(c + kNb - kRowShift[1]) % kNb], 1)] ^
             kTables.td[2][byte_of(s[(c + kNb - kRowShift[2]) % kNb], 2)] ^
             kTables.td[3][byte_of(s[(c + kNb - kRowShift[3]) % kNb], 3)] ^ dk[c];
    }
    std::memcpy(s, t, sizeof s);
  }
  dk += kNb;
#pragma GCC unroll 8
  for (int c = 0; c < kNb; ++c) {
    const std::uint32_t w =
        column(kTables.inv_sbox[byte_of(s[c], 0)], kTables.inv_sbox[byte_of(s[(c + kNb - kRowShift[1]) % kNb], 1)],
               kTables.inv_sbox[byte_of(s[(c + kNb - kRowShift[2]) % kNb], 2)],
               kTables.inv_sbox[byte_of(s[(c + kNb - kRowShift[3]) % kNb], 3)]);
    store_column(w ^ dk[c], out + 4 * c);
  }
}

void xor_block(std::uint8_t* out, const std::uint8_t* a, const std::uint8_t* b) {
  for (std::size_t i = 0; i < Rijndael256::kBlockSize; ++i) {
    out[i] = static_cast<std::uint8_t>(a[i] ^ b[i]);
  }
}

void cbc_encrypt_tables(const std::uint32_t* rk, const std::uint8_t* iv, const std::uint8_t* in, std::uint8_t* out,
                        std::size_t blocks) {
  std::uint8_t chain[Rijndael256::kBlockSize];
  std::memcpy(chain, iv, sizeof chain);
  for (std::size_t i = 0; i < blocks; ++i) {
    xor_block(chain, chain, in + i * Rijndael256::kBlockSize);
    encrypt_tables(rk, chain, chain);
    std::memcpy(out + i * Rijndael256::kBlockSize, chain, sizeof chain);
  }
}

void cbc_decrypt_tables(const std::uint32_t* dk, const std::uint8_t* iv, const std::uint8_t* in, std::uint8_t* out,
                        std::size_t blocks) {
  std::uint8_t chain[Rijndael256::kBlockSize];
  std::uint8_t cipher[Rijndael256::kBlockSize];
  std::memcpy(chain, iv, sizeof chain);
  for (std::size_t i = 0; i < blocks; ++i) {
    // Keep the ciphertext before writing: `in` and `out` may be one buffer.
    std::memcpy(cipher, in + i * Rijndael256::kBlockSize, sizeof cipher);
    decrypt_tables(dk, cipher, out + i * Rijndael256::kBlockSize);
    xor_block(out + i * Rijndael256::kBlockSize, out + i * Rijndael256::kBlockSize, chain);
    std::memcpy(chain, cipher, sizeof chain);
  }
}

#if FPS_RIJNDAEL_X86
// ---- AES instruction engine ----
//
// The state is two 128-bit halves: columns 0-3 and columns 4-7. AESENC/AESDEC apply the 4-column
// ShiftRows (offsets 0, 1, 2, 3) inside each half; the 8-column one (offsets 0, 1, 3, 4) moves
// some bytes across halves. Before each round the bytes are rearranged so that the instruction's
// own row shift lands every byte where the 8-column shift puts it: a blend takes each byte from
// the half it must come from, then one byte shuffle (the same for both halves) places it.
// SubBytes acts per byte, so it does not care that the rearranging happens first.

struct Rearrange {
  alignas(16) std::uint8_t blend[16];    // 0x80: take the byte from the other half
  alignas(16) std::uint8_t shuffle[16];  // pshufb indices into the blended half
};

// forward: rearranging before AESENC; otherwise before AESDEC (inverse row shifts).
constexpr Rearrange make_rearrange(bool forward) {
  Rearrange m{};
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      // Byte (c, r) of the rearranged half lands, after the instruction's own row shift, in
      // column `target`; the 8-column shift wants the byte of column `source` of the whole
      // state there. Worked out for half 0; half 1 is the same picture four columns on, so
      // the same masks serve it with the halves' roles swapped.
      const int target = forward ? (c - r + 4) % 4 : (c + r) % 4;
      const int source = forward ? (target + kRowShift[r]) % kNb : (target - kRowShift[r] + kNb) % kNb;
      const int at = 4 * c + r;
      const int from = 4 * (source % 4) + r;
      m.shuffle[at] = static_cast<std::uint8_t>(from);
      m.blend[from] = source >= 4 ? 0x80 : 0x00;
    }
  }
  return m;
}

constexpr Rearrange kEncRearrange = make_rearrange(true);
constexpr Rearrange kDecRearrange = make_rearrange(false);

#define FPS_AES_TARGET __attribute__((target("aes,sse4.1")))
#define FPS_AES_INLINE inline __attribute__((always_inline, target("aes,sse4.1")))

struct Masks {
  __m128i blend;
  __m128i shuffle;
};

FPS_AES_INLINE Masks load_masks(const Rearrange& r) {
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(r.blend)),
          _mm_load_si128(reinterpret_cast<const __m128i*>(r.shuffle))};
}

FPS_AES_INLINE __m128i key_half(const std::uint32_t* keys, int round, int half) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(keys + kNb * round + 4 * half));
}

FPS_AES_INLINE void rearrange(__m128i& a, __m128i& b, const Masks& m) {
  const __m128i ta = _mm_blendv_epi8(a, b, m.blend);
  const __m128i tb = _mm_blendv_epi8(b, a, m.blend);
  a = _mm_shuffle_epi8(ta, m.shuffle);
  b = _mm_shuffle_epi8(tb, m.shuffle);
}

FPS_AES_INLINE void encrypt_ni(const std::uint32_t* rk, const Masks& m, __m128i& a, __m128i& b) {
  a = _mm_xor_si128(a, key_half(rk, 0, 0));
  b = _mm_xor_si128(b, key_half(rk, 0, 1));
#pragma GCC unroll 16
  for (int round = 1; round < Rijndael256::kRounds; ++round) {
    rearrange(a, b, m);
    a = _mm_aesenc_si128(a, key_half(rk, round, 0));
    b = _mm_aesenc_si128(b, key_half(rk, round, 1));
  }
  rearrange(a, b, m);
  a = _mm_aesenclast_si128(a, key_half(rk, Rijndael256::kRounds, 0));
  b = _mm_aesenclast_si128(b, key_half(rk, Rijndael256::kRounds, 1));
}

FPS_AES_INLINE void decrypt_ni(const std::uint32_t* dk, const Masks& m, __m128i& a, __m128i& b) {
  a = _mm_xor_si128(a, key_half(dk, 0, 0));
  b = _mm_xor_si128(b, key_half(dk, 0, 1));
#pragma GCC unroll 16
  for (int round = 1; round < Rijndael256::kRounds; ++round) {
    rearrange(a, b, m);
    a = _mm_aesdec_si128(a, key_half(dk, round, 0));
    b = _mm_aesdec_si128(b, key_half(dk, round, 1));
  }
  rearrange(a, b, m);
  a = _mm_aesdeclast_si128(a, key_half(dk, Rijndael256::kRounds, 0));
  b = _mm_aesdeclast_si128(b, key_half(dk, Rijndael256::kRounds, 1));
}

// Four independent blocks at once, so the AES units are not left waiting on one block's
// round-to-round latency.
FPS_AES_INLINE void decrypt4_ni(const std::uint32_t* dk, const Masks& m, __m128i* a, __m128i* b) {
#pragma GCC unroll 16
  for (int j = 0; j < 4; ++j) {
    a[j] = _mm_xor_si128(a[j], key_half(dk, 0, 0));
    b[j] = _mm_xor_si128(b[j], key_half(dk, 0, 1));
  }
#pragma GCC unroll 16
  for (int round = 1; round < Rijndael256::kRounds; ++round) {
    const __m128i ka = key_half(dk, round, 0);
    const __m128i kb = key_half(dk, round, 1);
#pragma GCC unroll 16
    for (int j = 0; j < 4; ++j) {
      rearrange(a[j], b[j], m);
      a[j] = _mm_aesdec_si128(a[j], ka);
      b[j] = _mm_aesdec_si128(b[j], kb);
    }
  }
  const __m128i ka = key_half(dk, Rijndael256::kRounds, 0);
  const __m128i kb = key_half(dk, Rijndael256::kRounds, 1);
#pragma GCC unroll 16
  for (int j = 0; j < 4; ++j) {
    rearrange(a[j], b[j], m);
    a[j] = _mm_aesdeclast_si128(a[j], ka);
    b[j] = _mm_aesdeclast_si128(b[j], kb);
  }
}

FPS_AES_INLINE __m128i load(const std::uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

FPS_AES_INLINE void store(std::uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

FPS_AES_TARGET void encrypt_block_ni(const std::uint32_t* rk, const std::uint8_t* in, std::uint8_t* out) {
  const Masks m = load_masks(kEncRearrange);
  __m128i a = load(in);
  __m128i b = load(in + 16);
  encrypt_ni(rk, m, a, b);
  store(out, a);
  store(out + 16, b);
}

FPS_AES_TARGET void decrypt_block_ni(const std::uint32_t* dk, const std::uint8_t* in, std::uint8_t* out) {
  const Masks m = load_masks(kDecRearrange);
  __m128i a = load(in);
  __m128i b = load(in + 16);
  decrypt_ni(dk, m, a, b);
  store(out, a);
  store(out + 16, b);
}

FPS_AES_TARGET void cbc_encrypt_ni(const std::uint32_t* rk, const std::uint8_t* iv, const std::uint8_t* in,
                                   std::uint8_t* out, std::size_t blocks) {
  const Masks m = load_masks(kEncRearrange);
  __m128i a = load(iv);
  __m128i b = load(iv + 16);
  for (std::size_t i = 0; i < blocks; ++i) {
    const std::size_t at = i * Rijndael256::kBlockSize;
    a = _mm_xor_si128(a, load(in + at));
    b = _mm_xor_si128(b, load(in + at + 16));
    encrypt_ni(rk, m, a, b);
    store(out + at, a);
    store(out + at + 16, b);
  }
}

FPS_AES_TARGET void cbc_decrypt_ni(const std::uint32_t* dk, const std::uint8_t* iv, const std::uint8_t* in,
                                   std::uint8_t* out, std::size_t blocks) {
  const Masks m = load_masks(kDecRearrange);
  __m128i prev_a = load(iv);
  __m128i prev_b = load(iv + 16);
  std::size_t i = 0;
  for (; i + 4 <= blocks; i += 4) {
    const std::uint8_t* src = in + i * Rijndael256::kBlockSize;
    std::uint8_t* dst = out + i * Rijndael256::kBlockSize;
    __m128i a[4];
    __m128i b[4];
#pragma GCC unroll 16
    for (int j = 0; j < 4; ++j) {
      a[j] = load(src + 32 * j);
      b[j] = load(src + 32 * j + 16);
    }
    decrypt4_ni(dk, m, a, b);
    // Last ciphertext first, and each block's predecessor read before it is overwritten:
    // `in` and `out` may be one buffer.
    const __m128i next_a = load(src + 96);
    const __m128i next_b = load(src + 112);
#pragma GCC unroll 16
    for (int j = 3; j > 0; --j) {
      store(dst + 32 * j, _mm_xor_si128(a[j], load(src + 32 * (j - 1))));
      store(dst + 32 * j + 16, _mm_xor_si128(b[j], load(src + 32 * (j - 1) + 16)));
    }
    store(dst, _mm_xor_si128(a[0], prev_a));
    store(dst + 16, _mm_xor_si128(b[0], prev_b));
    prev_a = next_a;
    prev_b = next_b;
  }
  for (; i < blocks; ++i) {
    const std::size_t at = i * Rijndael256::kBlockSize;
    const __m128i ca = load(in + at);
    const __m128i cb = load(in + at + 16);
    __m128i a = ca;
    __m128i b = cb;
    decrypt_ni(dk, m, a, b);
    store(out + at, _mm_xor_si128(a, prev_a));
    store(out + at + 16, _mm_xor_si128(b, prev_b));
    prev_a = ca;
    prev_b = cb;
  }
}

// ---- 256-bit AES instruction engine (CBC decryption) ----
//
// The same rearranging as above, on two blocks at once: one ymm register holds the first
// halves of two blocks, another their second halves, so each lane sees the same blend and
// shuffle as the 128-bit path and no lane crossing is needed inside the rounds (a ymm register
// per whole block would need a lane swap every round, which costs more than it saves).
// Eight blocks run side by side to cover the round-to-round latency.

#define FPS_VAES_TARGET __attribute__((target("vaes,avx2,aes,sse4.1")))
#define FPS_VAES_INLINE inline __attribute__((always_inline, target("vaes,avx2,aes,sse4.1")))

struct WideMasks {
  __m256i blend;
  __m256i shuffle;
};

FPS_VAES_INLINE WideMasks load_wide_masks(const Rearrange& r) {
  return {_mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(r.blend))),
          _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(r.shuffle)))};
}

// The round key's `half` (0: columns 0-3, 1: columns 4-7) in both lanes.
FPS_VAES_INLINE __m256i wide_key_half(const std::uint32_t* keys, int round, int half) {
  return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(keys + kNb * round + 4 * half)));
}

FPS_VAES_INLINE __m256i load256(const std::uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

FPS_VAES_INLINE void store256(std::uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

constexpr int kWidePairs = 4;  // pairs of blocks per batch

FPS_VAES_TARGET std::size_t cbc_decrypt_vaes(const std::uint32_t* dk, const std::uint8_t* iv, const std::uint8_t* in,
                                             std::uint8_t* out, std::size_t blocks, std::uint8_t* chain) {
  constexpr std::size_t kBatch = 2 * kWidePairs;
  const WideMasks m = load_wide_masks(kDecRearrange);
  __m256i prev = load256(iv);
  std::size_t i = 0;
  for (; i + kBatch <= blocks; i += kBatch) {
    const std::uint8_t* src = in + i * Rijndael256::kBlockSize;
    std::uint8_t* dst = out + i * Rijndael256::kBlockSize;
    __m256i lo[kWidePairs];  // first halves of blocks 2j and 2j+1
    __m256i hi[kWidePairs];  // their second halves
    {
      const __m256i k_lo = wide_key_half(dk, 0, 0);
      const __m256i k_hi = wide_key_half(dk, 0, 1);
#pragma GCC unroll 16
      for (int j = 0; j < kWidePairs; ++j) {
        const __m256i first = load256(src + 64 * j);
        const __m256i second = load256(src + 64 * j + 32);
        lo[j] = _mm256_xor_si256(_mm256_permute2x128_si256(first, second, 0x20), k_lo);
        hi[j] = _mm256_xor_si256(_mm256_permute2x128_si256(first, second, 0x31), k_hi);
      }
    }
#pragma GCC unroll 16
    for (int round = 1; round < Rijndael256::kRounds; ++round) {
      const __m256i k_lo = wide_key_half(dk, round, 0);
      const __m256i k_hi = wide_key_half(dk, round, 1);
#pragma GCC unroll 16
      for (int j = 0; j < kWidePairs; ++j) {
        const __m256i t_lo = _mm256_blendv_epi8(lo[j], hi[j], m.blend);
        const __m256i t_hi = _mm256_blendv_epi8(hi[j], lo[j], m.blend);
        lo[j] = _mm256_aesdec_epi128(_mm256_shuffle_epi8(t_lo, m.shuffle), k_lo);
        hi[j] = _mm256_aesdec_epi128(_mm256_shuffle_epi8(t_hi, m.shuffle), k_hi);
      }
    }
    __m256i plain[kBatch];
    {
      const __m256i k_lo = wide_key_half(dk, Rijndael256::kRounds, 0);
      const __m256i k_hi = wide_key_half(dk, Rijndael256::kRounds, 1);
#pragma GCC unroll 16
      for (int j = 0; j < kWidePairs; ++j) {
        const __m256i t_lo = _mm256_blendv_epi8(lo[j], hi[j], m.blend);
        const __m256i t_hi = _mm256_blendv_epi8(hi[j], lo[j], m.blend);
        const __m256i l = _mm256_aesdeclast_epi128(_mm256_shuffle_epi8(t_lo, m.shuffle), k_lo);
        const __m256i h = _mm256_aesdeclast_epi128(_mm256_shuffle_epi8(t_hi, m.shuffle), k_hi);
        plain[2 * j] = _mm256_permute2x128_si256(l, h, 0x20);
        plain[2 * j + 1] = _mm256_permute2x128_si256(l, h, 0x31);
      }
    }
    // As in the 128-bit path: read each predecessor before its block is overwritten.
    const __m256i next = load256(src + 32 * (kBatch - 1));
#pragma GCC unroll 16
    for (int j = kBatch - 1; j > 0; --j) {
      store256(dst + 32 * j, _mm256_xor_si256(plain[j], load256(src + 32 * (j - 1))));
    }
    store256(dst, _mm256_xor_si256(plain[0], prev));
    prev = next;
  }
  store256(chain, prev);
  return i;  // blocks done; the caller finishes the rest with the 128-bit path
}

bool cpu_has_vaes() {
  unsigned a = 0;
  unsigned b = 0;
  unsigned c = 0;
  unsigned d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  // The OS must save the ymm registers: OSXSAVE and AVX, then XCR0 bits 1 (SSE) and 2 (AVX).
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0) return false;
  unsigned xcr0_lo = 0;
  unsigned xcr0_hi = 0;
  __asm__("xgetbv" : "=a"(xcr0_lo), "=d"(xcr0_hi) : "c"(0));
  if ((xcr0_lo & 0x6) != 0x6) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & bit_AVX2) != 0 && (c & bit_VAES) != 0;
}
#endif  // FPS_RIJNDAEL_X86

bool buffers_ok(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
  if (in.size() != out.size() || in.size() % Rijndael256::kBlockSize != 0) return false;
  if (in.empty() || in.data() == out.data()) return true;
  const auto* in_begin = in.data();
  const auto* in_end = in.data() + in.size();
  const auto* out_begin = out.data();
  const auto* out_end = out.data() + out.size();
  return std::less_equal<>()(in_end, out_begin) || std::less_equal<>()(out_end, in_begin);
}

}  // namespace

Rijndael256::Rijndael256(std::span<const std::uint8_t, kKeySize> key, Engine engine) {
  if (engine == Engine::automatic) {
    engine = engine_available(Engine::vaes)     ? Engine::vaes
             : engine_available(Engine::aes_ni) ? Engine::aes_ni
                                                : Engine::tables;
  }
  FPS_ASSERT(engine_available(engine), "a Rijndael engine was asked for that this CPU lacks");
  engine_ = engine;

  // Key expansion for Nk = 8: every 8th word goes through RotWord, SubWord and the round
  // constant; the word half-way through each group of 8 goes through SubWord alone.
  for (int i = 0; i < kNk; ++i) enc_keys_[i] = load_column(key.data() + 4 * i);
  std::uint8_t rcon = 1;
  for (std::size_t i = kNk; i < kRoundKeyWords; ++i) {
    std::uint32_t temp = enc_keys_[i - 1];
    if (i % kNk == 0) {
      temp = sub_word((temp >> 8) | (temp << 24)) ^ rcon;
      rcon = xtime(rcon);
    } else if (i % kNk == 4) {
      temp = sub_word(temp);
    }
    enc_keys_[i] = enc_keys_[i - kNk] ^ temp;
  }

  // Equivalent inverse cipher: round keys in reverse order, the inner ones through
  // InvMixColumns so that decryption rounds have the same shape as encryption rounds.
  for (int round = 0; round <= kRounds; ++round) {
    for (int c = 0; c < kNb; ++c) {
      const std::uint32_t w = enc_keys_[kNb * (kRounds - round) + c];
      dec_keys_[kNb * round + c] = (round == 0 || round == kRounds) ? w : inv_mix_column(w);
    }
  }
}

Rijndael256::~Rijndael256() {
  OPENSSL_cleanse(enc_keys_.data(), sizeof(enc_keys_));
  OPENSSL_cleanse(dec_keys_.data(), sizeof(dec_keys_));
}

bool Rijndael256::engine_available(Engine engine) {
  switch (engine) {
    case Engine::automatic:
    case Engine::tables: return true;
    case Engine::aes_ni:
    case Engine::vaes: {
#if FPS_RIJNDAEL_X86
      static const bool aes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
      }();
      static const bool vaes = aes && cpu_has_vaes();
      return engine == Engine::aes_ni ? aes : vaes;
#else
      return false;
#endif
    }
  }
  return false;
}

void Rijndael256::encrypt_block(std::span<const std::uint8_t, kBlockSize> in,
                                std::span<std::uint8_t, kBlockSize> out) const {
#if FPS_RIJNDAEL_X86
  if (engine_ != Engine::tables) return encrypt_block_ni(enc_keys_.data(), in.data(), out.data());
#endif
  encrypt_tables(enc_keys_.data(), in.data(), out.data());
}

void Rijndael256::decrypt_block(std::span<const std::uint8_t, kBlockSize> in,
                                std::span<std::uint8_t, kBlockSize> out) const {
#if FPS_RIJNDAEL_X86
  if (engine_ != Engine::tables) return decrypt_block_ni(dec_keys_.data(), in.data(), out.data());
#endif
  decrypt_tables(dec_keys_.data(), in.data(), out.data());
}

void Rijndael256::cbc_encrypt(std::span<const std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                              std::span<std::uint8_t> out) const {
  FPS_ASSERT(buffers_ok(in, out), "CBC buffers must be whole blocks, of one size, and the same or disjoint");
  const std::size_t blocks = in.size() / kBlockSize;
  if (blocks == 0) return;
#if FPS_RIJNDAEL_X86
  if (engine_ != Engine::tables) {
    return cbc_encrypt_ni(enc_keys_.data(), iv.data(), in.data(), out.data(), blocks);
  }
#endif
  cbc_encrypt_tables(enc_keys_.data(), iv.data(), in.data(), out.data(), blocks);
}

void Rijndael256::cbc_decrypt(std::span<const std::uint8_t, kBlockSize> iv, std::span<const std::uint8_t> in,
                              std::span<std::uint8_t> out) const {
  FPS_ASSERT(buffers_ok(in, out), "CBC buffers must be whole blocks, of one size, and the same or disjoint");
  const std::size_t blocks = in.size() / kBlockSize;
  if (blocks == 0) return;
#if FPS_RIJNDAEL_X86
  if (engine_ == Engine::vaes) {
    // The batches leave the last ciphertext block they read in `chain`, for the rest to
    // chain on (`in` may already hold plaintext there).
    std::uint8_t chain[kBlockSize];
    const std::size_t done = cbc_decrypt_vaes(dec_keys_.data(), iv.data(), in.data(), out.data(), blocks, chain);
    if (done == blocks) return;
    return cbc_decrypt_ni(dec_keys_.data(), chain, in.data() + done * kBlockSize, out.data() + done * kBlockSize,
                          blocks - done);
  }
  if (engine_ == Engine::aes_ni) {
    return cbc_decrypt_ni(dec_keys_.data(), iv.data(), in.data(), out.data(), blocks);
  }
#endif
  cbc_decrypt_tables(dec_keys_.data(), iv.data(), in.data(), out.data(), blocks);
}

}  // namespace fps
