/*
 * Checks PBKDF2-HMAC-SHA1 in two ways: against published vectors written out as hex, and against
 * OpenSSL over ranges of password, salt, iteration and output sizes. The comparison loops run for
 * the portable engine and, where the CPU has it, the SHA-NI engine. Both wrappers, ours() and
 * openssl(), return a freshly sized vector, so a test can compare the two with one EXPECT_EQ. Two
 * last tests leave the engine argument out and cover the default choice and the abort on zero
 * iterations.
 */
#include "adconfig/pbkdf2_sha1.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <string_view>
#include <vector>

namespace fps {
namespace {

using namespace std::string_view_literals;

// The span points into the caller's text and copies nothing, so the text must outlive its use. The
// length comes from the view, so a NUL byte inside a password or salt is kept.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string to_hex(const std::vector<std::uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const auto b : bytes) {
    // High half first: byte 0x0c gives "0" and then "c", which matches the lower-case vectors.
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

std::vector<Sha1Engine> engines() {
  std::vector<Sha1Engine> list = {Sha1Engine::portable};
  // Calling the SHA-NI engine on a CPU without it must be avoided, so it joins the list only after
  // this check.
  if (sha1_sha_ni_available()) list.push_back(Sha1Engine::sha_ni);
  return list;
}

const char* engine_name(Sha1Engine engine) { return engine == Sha1Engine::sha_ni ? "sha_ni" : "portable"; }

std::vector<std::uint8_t> ours(std::string_view password, std::string_view salt, int iterations, std::size_t length,
                               Sha1Engine engine) {
  // The size of this buffer is what tells the derivation how many key bytes to produce.
  std::vector<std::uint8_t> out(length);
  pbkdf2_hmac_sha1(bytes_of(password), bytes_of(salt), iterations, out, engine);
  return out;
}

std::vector<std::uint8_t> openssl(std::string_view password, std::string_view salt, int iterations,
                                  std::size_t length) {
  std::vector<std::uint8_t> out(length);
  const int ok = PKCS5_PBKDF2_HMAC_SHA1(
      password.data(), static_cast<int>(password.size()), reinterpret_cast<const unsigned char*>(salt.data()),
      static_cast<int>(salt.size()), iterations, static_cast<int>(length), out.data());
  EXPECT_EQ(ok, 1);
  return out;
}

std::string repeated(std::string_view unit, std::size_t length) {
  std::string out;
  while (out.size() < length) out += unit;
  // The loop above may overshoot, so the end is cut: 63 bytes of a ten-byte unit are built as 70
  // and trimmed.
  out.resize(length);
  return out;
}

struct Rfc6070Case {
  std::string_view password;
  std::string_view salt;
  int iterations;
  std::string_view hex;
};

TEST(Pbkdf2Sha1, PublishedVectors) {
  // The sv literals keep the NUL inside "pass\0word"; a plain char pointer would end the text at
  // "pass".
  const std::vector<Rfc6070Case> cases = {
      {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
      {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
      {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
      {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
       "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
      {"pass\0word"sv, "sa\0lt"sv, 4096, "56fa6aa75548099dcc37d7f03425e0c3"},
  };
  for (const auto engine : engines()) {
    for (const auto& c : cases) {
      // Two hex digits make one byte, so 40 digits ask for 20 bytes and the 50-digit row for 25,
      // which needs a second SHA-1 block of output.
      EXPECT_EQ(to_hex(ours(c.password, c.salt, c.iterations, c.hex.size() / 2, engine)), c.hex)
          << c.password << " / " << c.iterations << ", " << engine_name(engine);
    }
  }
}

TEST(Pbkdf2Sha1, MatchesOpenSslForPasswordAndSaltLengths) {
  // Password lengths around the 64-byte HMAC block (longer ones are hashed first); salt lengths
  // where salt + block number crosses the 55/56 and 64-byte SHA-1 padding boundaries.
  const std::vector<std::string> passwords = {
      "",
      "p",
      "AbCdEfGhIjKlMnO",
      "\xe5\xaf\x86\xe7\xa0\x81 pass \xf0\x9f\x98\x80",
      repeated("0123456789", 63),
      repeated("0123456789", 64),
      repeated("0123456789", 65),
      repeated("long pass phrase ", 200),
      std::string("nul\0inside", 10),
  };
  // PBKDF2 appends a four-byte block number to the salt: 51 gives 55 bytes, the most that still
  // fits one SHA-1 block with its padding byte and eight-byte length, while 52 gives 56 and spills
  // over. 59 and 60 give 63 and 64; 115 and 116 repeat the 55/56 step one block later.
  const std::vector<std::size_t> salt_lengths = {0, 1, 8, 32, 51, 52, 59, 60, 64, 115, 116, 200};
  for (const auto engine : engines()) {
    for (const auto& password : passwords) {
      for (const std::size_t salt_length : salt_lengths) {
        const std::string salt = repeated("s\xa7lt", salt_length);
        EXPECT_EQ(ours(password, salt, 3, 32, engine), openssl(password, salt, 3, 32))
            << "password length " << password.size() << ", salt length " << salt_length << ", " << engine_name(engine);
      }
    }
  }
}

TEST(Pbkdf2Sha1, MatchesOpenSslForIterationsAndOutputLengths) {
  const std::vector<int> iteration_counts = {1, 2, 17, 1000};
  // Output lengths within one block, exactly one or two blocks, and odd numbers of blocks
  // (the last block of a pair may run alone).
  const std::vector<std::size_t> lengths = {1, 19, 20, 21, 32, 40, 41, 60, 61, 100};
  for (const auto engine : engines()) {
    for (const int iterations : iteration_counts) {
      for (const std::size_t length : lengths) {
        EXPECT_EQ(ours("AbCdEfGhIjKlMnO", "thirty-two bytes of salt........", iterations, length, engine),
                  openssl("AbCdEfGhIjKlMnO", "thirty-two bytes of salt........", iterations, length))
            << iterations << " iterations, " << length << " bytes, " << engine_name(engine);
      }
    }
  }
}

TEST(Pbkdf2Sha1, AutomaticEngineGivesTheSameKey) {
  std::vector<std::uint8_t> automatic(32);
  pbkdf2_hmac_sha1(bytes_of("AbCdEfGhIjKlMnO"), bytes_of("salt"), 1000, automatic);
  EXPECT_EQ(automatic, openssl("AbCdEfGhIjKlMnO", "salt", 1000, 32));
}

TEST(Pbkdf2Sha1DeathTest, ZeroIterationsIsAProgrammingError) {
  std::vector<std::uint8_t> out(20);
  // EXPECT_DEATH runs the call in a child process and matches the text against what it prints to
  // stderr.
  EXPECT_DEATH(pbkdf2_hmac_sha1(bytes_of("p"), bytes_of("s"), 0, out), "at least one iteration");
}

}  // namespace
}  // namespace fps
