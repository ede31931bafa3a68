/*
 * Checks the 256-bit-block Rijndael cipher on every engine this CPU can run. Single blocks are
 * compared with known answers read from a test data file, and CBC is compared with a plain
 * reference built here from single table-engine blocks. Both are tried with separate buffers and
 * in place. The engine list is ordered, and the test of the automatic choice depends on that
 * order.
 */
#include "adconfig/rijndael256.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fps {
namespace {

using Block = std::array<std::uint8_t, Rijndael256::kBlockSize>;
using Key = std::array<std::uint8_t, Rijndael256::kKeySize>;

std::vector<std::uint8_t> from_hex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  // Two digits make one byte, and the bound drops a lone last digit: "0a1" gives the single byte
  // 10.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return out;
}

template <std::size_t N>
std::array<std::uint8_t, N> to_array(const std::vector<std::uint8_t>& bytes) {
  std::array<std::uint8_t, N> out{};
  EXPECT_EQ(bytes.size(), N);
  // A wrong size is reported above but does not end the test, so the copy is limited to what both
  // sides hold and the rest stays zero.
  std::copy_n(bytes.begin(), std::min(N, bytes.size()), out.begin());
  return out;
}

struct KatRow {
  std::string name;
  Key key;
  Block plain;
  Block cipher;
};

std::vector<KatRow> load_kat() {
  std::ifstream in(std::string(FPS_TESTDATA_DIR) + "/rijndael256_kat.tsv");
  EXPECT_TRUE(in.good()) << "rijndael256_kat.tsv not found";
  std::vector<KatRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // Columns used are name (0), mode (1), key (2), plain text (4) and cipher text (5). getline
    // yields nothing for an empty last column, so short rows are padded to six; the indexing then
    // stays in range and the empty field fails the size check instead.
    std::vector<std::string> cols;
    std::stringstream split(line);
    std::string col;
    while (std::getline(split, col, '\t')) cols.push_back(col);
    while (cols.size() < 6) cols.emplace_back();
    EXPECT_EQ(cols[1], "ecb") << cols[0];
    rows.push_back(
        {cols[0], to_array<32>(from_hex(cols[2])), to_array<32>(from_hex(cols[4])), to_array<32>(from_hex(cols[5]))});
  }
  return rows;
}

// The engines this CPU can run; the table engine always, so every path is checked somewhere.
std::vector<Rijndael256::Engine> engines() {
  std::vector<Rijndael256::Engine> list;
  // Keep this order from slowest to fastest: the automatic engine is expected to equal the last
  // entry of the list.
  for (const auto engine : {Rijndael256::Engine::tables, Rijndael256::Engine::aes_ni, Rijndael256::Engine::vaes}) {
    if (Rijndael256::engine_available(engine)) list.push_back(engine);
  }
  return list;
}

const char* engine_name(Rijndael256::Engine engine) {
  switch (engine) {
    case Rijndael256::Engine::aes_ni: return "aes_ni";
    case Rijndael256::Engine::vaes: return "vaes";
    default: return "tables";
  }
}

TEST(Rijndael256, KnownAnswersOnEveryEngine) {
  const std::vector<KatRow> rows = load_kat();
  ASSERT_FALSE(rows.empty());
  for (const auto engine : engines()) {
    for (const auto& row : rows) {
      const Rijndael256 cipher(row.key, engine);
      Block out{};
      cipher.encrypt_block(row.plain, out);
      EXPECT_EQ(out, row.cipher) << row.name << " encrypt, " << engine_name(engine);
      // The input is the file's cipher text, not the result above, so a broken encryption cannot
      // hide or cause a decryption failure.
      cipher.decrypt_block(row.cipher, out);
      EXPECT_EQ(out, row.plain) << row.name << " decrypt, " << engine_name(engine);
      // In place.
      Block buffer = row.plain;
      // Source and target are the same array, so an engine must read the whole block before it
      // writes any of it.
      cipher.encrypt_block(buffer, buffer);
      EXPECT_EQ(buffer, row.cipher) << row.name << " encrypt in place, " << engine_name(engine);
      cipher.decrypt_block(buffer, buffer);
      EXPECT_EQ(buffer, row.plain) << row.name << " decrypt in place, " << engine_name(engine);
    }
  }
}

TEST(Rijndael256, AutomaticEngineTakesTheFastestTheCpuHas) {
  const Key key{};
  const Rijndael256 cipher(key);
  EXPECT_EQ(cipher.engine(), engines().back());
}

std::vector<std::uint8_t> random_bytes(std::mt19937& rng, std::size_t n) {
  std::vector<std::uint8_t> out(n);
  // Only the low byte of each 32-bit draw is kept.
  for (auto& b : out) b = static_cast<std::uint8_t>(rng());
  return out;
}

// CBC built by hand from single blocks of the table engine: C_i = E(P_i ^ C_{i-1}), C_0 = IV.
std::vector<std::uint8_t> reference_cbc(const Key& key, const Block& iv, const std::vector<std::uint8_t>& plain) {
  const Rijndael256 cipher(key, Rijndael256::Engine::tables);
  std::vector<std::uint8_t> out(plain.size());
  // Holds the IV at first and then the previous cipher block, because encrypt_block writes its
  // result straight back into it.
  Block chain = iv;
  // The text must be a whole number of 32-byte blocks; a shorter tail would make the inner loop
  // read past the end.
  for (std::size_t at = 0; at < plain.size(); at += 32) {
    Block block{};
    for (std::size_t i = 0; i < 32; ++i) block[i] = plain[at + i] ^ chain[i];
    cipher.encrypt_block(block, chain);
    std::copy(chain.begin(), chain.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
  }
  return out;
}

TEST(Rijndael256, CbcChainsBlocksOnEveryEngineInPlaceOrNot) {
  // The fixed seed gives the same keys and texts on each run, so a failure can be repeated.
  std::mt19937 rng(2024);
  // Block counts around the four- and eight-block batches of the fast decryption paths.
  for (const std::size_t blocks : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 13, 15, 16, 17, 20, 33}) {
    const Key key = to_array<32>(random_bytes(rng, 32));
    const Block iv = to_array<32>(random_bytes(rng, 32));
    const std::vector<std::uint8_t> plain = random_bytes(rng, 32 * blocks);
    const std::vector<std::uint8_t> expected = reference_cbc(key, iv, plain);
    for (const auto engine : engines()) {
      const Rijndael256 cipher(key, engine);
      SCOPED_TRACE(std::string(engine_name(engine)) + ", blocks " + std::to_string(blocks));

      std::vector<std::uint8_t> out(plain.size());
      cipher.cbc_encrypt(iv, plain, out);
      EXPECT_EQ(out, expected);
      std::vector<std::uint8_t> back(plain.size());
      cipher.cbc_decrypt(iv, out, back);
      EXPECT_EQ(back, plain);

      // In-place decryption is the harder case: each cipher block is still needed to unmask the
      // next one after its own place has been overwritten.
      std::vector<std::uint8_t> buffer = plain;
      cipher.cbc_encrypt(iv, buffer, buffer);
      EXPECT_EQ(buffer, expected);
      cipher.cbc_decrypt(iv, buffer, buffer);
      EXPECT_EQ(buffer, plain);
    }
  }
}

TEST(Rijndael256DeathTest, BadCbcBuffersAreProgrammingErrors) {
  const Key key{};
  const Block iv{};
  const Rijndael256 cipher(key);
  std::vector<std::uint8_t> buffer(96);
  // 96 bytes are enough for each pair below to break one rule only. The first pair has 33 bytes,
  // not a multiple of 32, and does not overlap. The second has whole blocks side by side but of
  // unequal sizes, 32 and 64.
  const std::span<std::uint8_t> whole(buffer);
  EXPECT_DEATH(cipher.cbc_decrypt(iv, whole.first(33), whole.last(33)), "CBC buffers");
  EXPECT_DEATH(cipher.cbc_encrypt(iv, whole.first(32), whole.last(64)), "CBC buffers");
  // Equal, whole sizes, but bytes 32 to 63 belong to both spans. Exact in-place use is allowed; a
  // partial overlap like this is not.
  EXPECT_DEATH(cipher.cbc_decrypt(iv, whole.first(64), whole.last(64)), "CBC buffers");
}

}  // namespace
}  // namespace fps
