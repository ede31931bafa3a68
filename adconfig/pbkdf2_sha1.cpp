#include "adconfig/pbkdf2_sha1.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "platform/result.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define FPS_SHA1_X86 1
#endif

namespace fps {
namespace {

// SHA-1 works on 16 big-endian words per 64-byte block; the state is 5 words.
using State = std::array<std::uint32_t, 5>;
using Block = std::array<std::uint32_t, 16>;

constexpr State kSha1Initial = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
constexpr std::size_t kBlockBytes = 64;
constexpr std::size_t kDigestBytes = 20;

// Compresses one block into each of `lanes` independent states (1 or 2). Two lanes let the
// CPU overlap the two output blocks of a 32-byte derivation.
using Compress = void (*)(State* states, const Block* blocks, int lanes);

constexpr std::uint32_t rotl(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void compress_portable_one(State& state, const Block& block) {
  std::uint32_t w[16];
  std::memcpy(w, block.data(), sizeof w);
  std::uint32_t a = state[0];
  std::uint32_t b = state[1];
  std::uint32_t c = state[2];
  std::uint32_t d = state[3];
  std::uint32_t e = state[4];
  for (int t = 0; t < 80; ++t) {
    std::uint32_t word;
    if (t < 16) {
      word = w[t];
    } else {
      word = rotl(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
      w[t & 15] = word;
    }
    std::uint32_t f;
    std::uint32_t k;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t temp = rotl(a, 5) + f + e + k + word;
    e = d;
    d = c;
    c = rotl(b, 30);
    b = a;
    a = temp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  OPENSSL_cleanse(w, sizeof w);
}

void compress_portable(State* states, const Block* blocks, int lanes) {
  for (int lane = 0; lane < lanes; ++lane) compress_portable_one(states[lane], blocks[lane]);
}

#if FPS_SHA1_X86
#define FPS_SHA_TARGET __attribute__((target("sha,sse4.1")))
#define FPS_SHA_INLINE inline __attribute__((always_inline, target("sha,sse4.1")))

// The SHA instructions keep A..D in one register with A in the top lane, E in the top lane
// of another, and message words with the earliest in the top lane.
template <int Lanes>
FPS_SHA_INLINE void compress_sha_ni_lanes(State* states, const Block* blocks) {
  __m128i abcd[Lanes];
  __m128i abcd_save[Lanes];
  __m128i e_save[Lanes];
  __m128i prev[Lanes];
  __m128i e[Lanes];
  __m128i msg[Lanes][4];
  for (int l = 0; l < Lanes; ++l) {
    abcd[l] = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(states[l].data())), 0x1B);
    e_save[l] = _mm_set_epi32(static_cast<int>(states[l][4]), 0, 0, 0);
    abcd_save[l] = abcd[l];
    for (int g = 0; g < 4; ++g) {
      msg[l][g] = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks[l].data() + 4 * g)), 0x1B);
    }
    e[l] = _mm_add_epi32(e_save[l], msg[l][0]);
    prev[l] = abcd[l];
    abcd[l] = _mm_sha1rnds4_epu32(abcd[l], e[l], 0);
  }
  // Groups 1..19 of four rounds. From group 4 on, the group's message words are expanded from
  // the previous 16 (slot k % 4 holds words 4k-16..4k-13 until it is overwritten).
#define FPS_SHA1_GROUP(k)                                                                                   \
  for (int l = 0; l < Lanes; ++l) {                                                                         \
    if ((k) >= 4) {                                                                                         \
      msg[l][(k) % 4] = _mm_sha1msg2_epu32(                                                                 \
          _mm_xor_si128(_mm_sha1msg1_epu32(msg[l][(k) % 4], msg[l][((k) + 1) % 4]), msg[l][((k) + 2) % 4]), \
          msg[l][((k) + 3) % 4]);                                                                           \
    }                                                                                                       \
    e[l] = _mm_sha1nexte_epu32(prev[l], msg[l][(k) % 4]);                                                   \
    prev[l] = abcd[l];                                                                                      \
    abcd[l] = _mm_sha1rnds4_epu32(abcd[l], e[l], (k) / 5);                                                  \
  }
  FPS_SHA1_GROUP(1)
  FPS_SHA1_GROUP(2)
  FPS_SHA1_GROUP(3)
  FPS_SHA1_GROUP(4)
  FPS_SHA1_GROUP(5)
  FPS_SHA1_GROUP(6)
  FPS_SHA1_GROUP(7)
  FPS_SHA1_GROUP(8)
  FPS_SHA1_GROUP(9)
  FPS_SHA1_GROUP(10)
  FPS_SHA1_GROUP(11)
  FPS_SHA1_GROUP(12)
  FPS_SHA1_GROUP(13)
  FPS_SHA1_GROUP(14)
  FPS_SHA1_GROUP(15)
  FPS_SHA1_GROUP(16)
  FPS_SHA1_GROUP(17)
  FPS_SHA1_GROUP(18)
  FPS_SHA1_GROUP(19)
#undef FPS_SHA1_GROUP
  for (int l = 0; l < Lanes; ++l) {
    // E after 80 rounds is A of four rounds back rotated by 30; nexte forms it and adds E.
    const __m128i e_final = _mm_sha1nexte_epu32(prev[l], e_save[l]);
    abcd[l] = _mm_shuffle_epi32(_mm_add_epi32(abcd[l], abcd_save[l]), 0x1B);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(states[l].data()), abcd[l]);
    states[l][4] = static_cast<std::uint32_t>(_mm_extract_epi32(e_final, 3));
  }
}

FPS_SHA_TARGET void compress_sha_ni(State* states, const Block* blocks, int lanes) {
  if (lanes == 2) {
    compress_sha_ni_lanes<2>(states, blocks);
  } else {
    compress_sha_ni_lanes<1>(states, blocks);
  }
}
#endif  // FPS_SHA1_X86

std::uint32_t load_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

void store_be32(std::uint32_t v, std::uint8_t* p) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

// Streaming SHA-1 that may start from a state that already absorbed whole blocks (the HMAC
// pad block), so the first message block of HMAC is hashed only once per derivation.
class Sha1Stream {
 public:
  Sha1Stream(Compress compress, const State& state, std::uint64_t bytes_done)
      : compress_(compress), state_(state), total_(bytes_done) {}
  ~Sha1Stream() {
    OPENSSL_cleanse(buffer_.data(), buffer_.size());
    OPENSSL_cleanse(state_.data(), sizeof(state_));
  }
  Sha1Stream(const Sha1Stream&) = delete;
  Sha1Stream& operator=(const Sha1Stream&) = delete;

  void update(std::span<const std::uint8_t> data) {
    total_ += data.size();
    std::size_t at = 0;
    while (at < data.size()) {
      const std::size_t take = std::min(kBlockBytes - filled_, data.size() - at);
      std::memcpy(buffer_.data() + filled_, data.data() + at, take);
      filled_ += take;
      at += take;
      if (filled_ == kBlockBytes) flush();
    }
  }

  State finish() {
    const std::uint64_t bits = total_ * 8;
    buffer_[filled_++] = 0x80;
    if (filled_ > kBlockBytes - 8) {
      std::memset(buffer_.data() + filled_, 0, kBlockBytes - filled_);
      flush();
    }
    std::memset(buffer_.data() + filled_, 0, kBlockBytes - 8 - filled_);
    for (int i = 0; i < 8; ++i) {
      buffer_[kBlockBytes - 1 - i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    flush();
    return state_;
  }

 private:
  void flush() {
    Block words;
    for (std::size_t i = 0; i < 16; ++i) words[i] = load_be32(buffer_.data() + 4 * i);
    compress_(&state_, &words, 1);
    OPENSSL_cleanse(words.data(), sizeof(words));
    filled_ = 0;
  }

  Compress compress_;
  State state_;
  std::uint64_t total_;  // bytes hashed, including those behind the starting state
  std::array<std::uint8_t, kBlockBytes> buffer_{};
  std::size_t filled_ = 0;
};

Compress pick(Sha1Engine engine) {
  if (engine == Sha1Engine::automatic) {
    engine = sha1_sha_ni_available() ? Sha1Engine::sha_ni : Sha1Engine::portable;
  }
  FPS_ASSERT(engine != Sha1Engine::sha_ni || sha1_sha_ni_available(),
             "the SHA instruction engine was asked for on a CPU without SHA instructions");
#if FPS_SHA1_X86
  if (engine == Sha1Engine::sha_ni) return compress_sha_ni;
#endif
  return compress_portable;
}

// A message block of one digest: 20 bytes, then the 0x80 end mark, then the bit length of an
// HMAC message of one pad block plus one digest.
Block digest_block(const State& digest) {
  Block block{};
  for (std::size_t i = 0; i < digest.size(); ++i) block[i] = digest[i];
  block[5] = 0x80000000u;
  block[15] = (kBlockBytes + kDigestBytes) * 8;
  return block;
}

}  // namespace

bool sha1_sha_ni_available() {
#if FPS_SHA1_X86
  static const bool available = [] {
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    const bool sse41 = (c & bit_SSE4_1) != 0 && (c & bit_SSSE3) != 0;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return sse41 && (b & bit_SHA) != 0;
  }();
  return available;
#else
  return false;
#endif
}

void pbkdf2_hmac_sha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt, int iterations,
                      std::span<std::uint8_t> out, Sha1Engine engine) {
  FPS_ASSERT(iterations >= 1, "PBKDF2 needs at least one iteration");
  const Compress compress = pick(engine);

  // HMAC key: the password, or its digest when longer than a block, zero-filled to a block.
  std::array<std::uint8_t, kBlockBytes> key{};
  if (password.size() > kBlockBytes) {
    Sha1Stream hash(compress, kSha1Initial, 0);
    hash.update(password);
    State digest = hash.finish();
    for (std::size_t i = 0; i < digest.size(); ++i) store_be32(digest[i], key.data() + 4 * i);
    OPENSSL_cleanse(digest.data(), sizeof(digest));
  } else if (!password.empty()) {
    std::memcpy(key.data(), password.data(), password.size());
  }

  // The states after the inner and outer pad blocks, computed once and reused by every HMAC.
  State pads[2] = {kSha1Initial, kSha1Initial};
  Block pad_blocks[2];
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint32_t k = load_be32(key.data() + 4 * i);
    pad_blocks[0][i] = k ^ 0x36363636u;
    pad_blocks[1][i] = k ^ 0x5C5C5C5Cu;
  }
  compress(pads, pad_blocks, 2);
  const State& inner_pad = pads[0];
  const State& outer_pad = pads[1];

  // Output blocks are independent; they go two at a time.
  const std::size_t out_blocks = (out.size() + kDigestBytes - 1) / kDigestBytes;
  for (std::size_t first = 0; first < out_blocks; first += 2) {
    const int lanes = out_blocks - first >= 2 ? 2 : 1;
    State u[2]{};
    State sum[2]{};
    for (int l = 0; l < lanes; ++l) {
      // U1 = HMAC(password, salt || big-endian block number counted from 1).
      std::uint8_t index[4];
      store_be32(static_cast<std::uint32_t>(first + l + 1), index);
      Sha1Stream inner(compress, inner_pad, kBlockBytes);
      inner.update(salt);
      inner.update(index);
      const State inner_digest = inner.finish();
      u[l] = outer_pad;
      const Block block = digest_block(inner_digest);
      compress(&u[l], &block, 1);
      sum[l] = u[l];
    }
    // U_j = HMAC(password, U_{j-1}): one inner and one outer block each, straight from the pads.
    Block blocks[2] = {digest_block(u[0]), digest_block(u[1])};
    State states[2]{};
    for (int j = 1; j < iterations; ++j) {
      states[0] = inner_pad;
      states[1] = inner_pad;
      compress(states, blocks, lanes);
      for (int l = 0; l < lanes; ++l) {
        for (int w = 0; w < 5; ++w) blocks[l][w] = states[l][w];
      }
      states[0] = outer_pad;
      states[1] = outer_pad;
      compress(states, blocks, lanes);
      for (int l = 0; l < lanes; ++l) {
        for (int w = 0; w < 5; ++w) {
          blocks[l][w] = states[l][w];
          sum[l][w] ^= states[l][w];
        }
      }
    }
    for (int l = 0; l < lanes; ++l) {
      std::uint8_t bytes[kDigestBytes];
      for (int w = 0; w < 5; ++w) store_be32(sum[l][w], bytes + 4 * w);
      const std::size_t at = (first + l) * kDigestBytes;
      const std::size_t take = std::min(kDigestBytes, out.size() - at);
      std::memcpy(out.data() + at, bytes, take);
      OPENSSL_cleanse(bytes, sizeof bytes);
    }
    OPENSSL_cleanse(u, sizeof u);
    OPENSSL_cleanse(sum, sizeof sum);
    OPENSSL_cleanse(blocks, sizeof blocks);
    OPENSSL_cleanse(states, sizeof states);
  }
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(pads, sizeof pads);
  OPENSSL_cleanse(pad_blocks, sizeof pad_blocks);
}

}  // namespace fps
