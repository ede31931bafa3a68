/*
 * Checks the pass-phrase text cipher from outside, through recorded envelopes and round trips, and
 * from inside, through envelopes assembled by hand. An envelope is Base64 over a 32-byte salt, a
 * 32-byte IV and the CBC blocks; the key comes from the pass phrase and that salt. The hand-made
 * envelopes use the same key derivation and block cipher as the class, which lets a test choose
 * the exact bytes of the last decrypted block. Failures are told apart by fixed parts of their
 * error text.
 */
#include "adconfig/string_cipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "adconfig/base64.h"
#include "adconfig/pbkdf2_sha1.h"
#include "adconfig/rijndael256.h"

namespace fps {
namespace {

constexpr std::string_view kPass = "AbCdEfGhIjKlMnO";

struct VectorRow {
  std::string name;
  std::string passphrase;
  std::optional<std::string> plaintext;  // empty for rows that must fail
  std::string envelope;
  bool ok = false;
};

// Columns are name, pass phrase, plain text, envelope and outcome. The middle three are JSON, so
// tabs and line breaks inside a text are escaped and cannot split a row, and null can stand for
// "no plain text".
std::vector<VectorRow> load_vectors() {
  std::ifstream in(std::string(FPS_TESTDATA_DIR) + "/cipher_vectors.tsv");
  EXPECT_TRUE(in.good()) << "cipher_vectors.tsv not found";
  std::vector<VectorRow> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    // getline removes only the "\n", so a file saved with Windows line ends would otherwise leave
    // "\r" on the outcome and "ok" would not match.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cols;
    std::stringstream split(line);
    std::string col;
    while (std::getline(split, col, '\t')) cols.push_back(col);
    EXPECT_GE(cols.size(), 5u) << line.substr(0, 40);
    // EXPECT_GE only records the failure and goes on, so the row must be skipped here before
    // cols[4] is read.
    if (cols.size() < 5) continue;
    VectorRow row;
    row.name = cols[0];
    row.passphrase = nlohmann::json::parse(cols[1]).get<std::string>();
    const nlohmann::json plain = nlohmann::json::parse(cols[2]);
    if (!plain.is_null()) row.plaintext = plain.get<std::string>();
    row.envelope = nlohmann::json::parse(cols[3]).get<std::string>();
    row.ok = cols[4] == "ok";
    // Any other word is reported, and the row then counts as one that must fail.
    EXPECT_TRUE(row.ok || cols[4] == "error") << row.name << ": " << cols[4];
    rows.push_back(std::move(row));
  }
  return rows;
}

TEST(StringCipher, EveryPublishedEnvelopeDecryptsOrFailsAsRecorded) {
  const std::vector<VectorRow> rows = load_vectors();
  // Without these flags an empty file, or one with a single kind of row left, would pass without
  // testing anything.
  bool saw_ok = false;
  bool saw_error = false;
  for (const auto& row : rows) {
    const Result<std::string> text = StringCipher::Decrypt(row.envelope, row.passphrase);
    if (row.ok) {
      saw_ok = true;
      // Must stop the test here, since the optional is dereferenced two lines below.
      ASSERT_TRUE(row.plaintext.has_value()) << row.name;
      ASSERT_TRUE(text.ok()) << row.name << ": " << text.error();
      EXPECT_EQ(text.value(), *row.plaintext) << row.name;
    } else {
      saw_error = true;
      EXPECT_FALSE(text.ok()) << row.name;
      EXPECT_FALSE(text.error().empty()) << row.name;
    }
  }
  EXPECT_TRUE(saw_ok && saw_error) << "the vector file lost its rows";
}

TEST(StringCipher, PublishedEnvelopesStillDecryptWhenWrappedInLines) {
  // Documents are sometimes stored with line breaks every 76 characters.
  for (const auto& row : load_vectors()) {
    if (!row.ok) continue;
    std::string wrapped;
    for (std::size_t i = 0; i < row.envelope.size(); i += 76) {
      // substr shortens the last piece by itself, and that piece gets a line break too, so a
      // trailing break is covered as well.
      wrapped += row.envelope.substr(i, 76) + "\r\n";
    }
    const Result<std::string> text = StringCipher::Decrypt(wrapped, row.passphrase);
    ASSERT_TRUE(text.ok()) << row.name << ": " << text.error();
    EXPECT_EQ(text.value(), *row.plaintext) << row.name;
  }
}

// Text of exactly `bytes` bytes cycling through one- to four-byte UTF-8 characters; a cut may
// split a character, which the cipher must carry byte for byte all the same.
std::string mixed_text(std::size_t bytes) {
  // The four characters take 1, 2, 3 and 4 bytes, and with the 15 ASCII bytes after them one
  // pattern is 25 bytes. A text of 32 bytes is one pattern and 7 bytes more, which ends one byte
  // into the four-byte character.
  static const std::string pattern = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80<cfg id=\"1\"/>\r\n";
  std::string out;
  while (out.size() < bytes) out += pattern;
  out.resize(bytes);
  return out;
}

TEST(StringCipher, RoundTripsTextsOfManyLengthsAtTheExpectedSize) {
  // Most lengths sit just below, on and just above a multiple of the 32-byte block, where the
  // amount of padding jumps from 1 byte to 32.
  for (const std::size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 127, 128, 1000, 4095, 4096, 4097, 6000}) {
    const std::string plain = mixed_text(length);
    const Result<std::string> envelope = StringCipher::Encrypt(plain, kPass);
    ASSERT_TRUE(envelope.ok()) << envelope.error();
    // Salt, IV, then the text padded up to the next whole block (a full block when it fits).
    const Result<Bytes> raw = base64_decode(envelope.value());
    ASSERT_TRUE(raw.ok()) << raw.error();
    // 31 bytes need one block, 96 in total; 32 bytes already need a second one for the padding,
    // 128 in total.
    EXPECT_EQ(raw.value().size(), 64 + (length / 32 + 1) * 32) << "length " << length;
    const Result<std::string> back = StringCipher::Decrypt(envelope.value(), kPass);
    ASSERT_TRUE(back.ok()) << "length " << length << ": " << back.error();
    EXPECT_EQ(back.value(), plain) << "length " << length;
  }
}

TEST(StringCipher, EmptyTextIsOneBlockOfPadding) {
  const Result<std::string> envelope = StringCipher::Encrypt("", kPass);
  ASSERT_TRUE(envelope.ok());
  const Result<Bytes> raw = base64_decode(envelope.value());
  ASSERT_TRUE(raw.ok());
  EXPECT_EQ(raw.value().size(), 96u);
  const Result<std::string> back = StringCipher::Decrypt(envelope.value(), kPass);
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_EQ(back.value(), "");
}

TEST(StringCipher, TwoEncryptionsDifferInSaltIvAndCiphertext) {
  const std::string plain = "<config><AdmobInter>x</AdmobInter></config>";
  const Result<std::string> first = StringCipher::Encrypt(plain, kPass);
  const Result<std::string> second = StringCipher::Encrypt(plain, kPass);
  ASSERT_TRUE(first.ok() && second.ok());
  const Bytes a = base64_decode(first.value()).value();
  const Bytes b = base64_decode(second.value()).value();
  ASSERT_EQ(a.size(), b.size());
  // Bytes 0 to 31 are the salt, 32 to 63 the IV and the rest the cipher text, so each part is
  // compared by itself. The equal sizes asserted above keep the three-iterator form of std::equal
  // in range.
  EXPECT_FALSE(std::equal(a.begin(), a.begin() + 32, b.begin())) << "same salt";
  EXPECT_FALSE(std::equal(a.begin() + 32, a.begin() + 64, b.begin() + 32)) << "same IV";
  EXPECT_FALSE(std::equal(a.begin() + 64, a.end(), b.begin() + 64)) << "same ciphertext";
  // Each envelope carries its own salt and IV, so the pass phrase alone opens both.
  EXPECT_EQ(StringCipher::Decrypt(first.value(), kPass).value(), plain);
  EXPECT_EQ(StringCipher::Decrypt(second.value(), kPass).value(), plain);
}

TEST(StringCipher, RandomEntropyIsFreshEachTime) {
  const auto a = StringCipher::Generate256BitsOfRandomEntropy();
  const auto b = StringCipher::Generate256BitsOfRandomEntropy();
  EXPECT_NE(a, b);
  // A buffer that was never filled would be all zeros.
  EXPECT_NE(a, (std::array<std::uint8_t, 32>{}));
}

// An envelope over a fixed salt and IV whose decrypted last block is `last_block`, built with
// the same primitives as the cipher, so every padding case is exact and deterministic.
std::string envelope_with_last_block(const std::array<std::uint8_t, 32>& last_block) {
  // The first half serves as salt and the second as IV, and both stay at the front of the finished
  // envelope.
  Bytes raw(64);
  // The cast keeps the low eight bits: index 0 gives 1, and index 37 gives 260, stored as 4.
  for (std::size_t i = 0; i < 64; ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 1);
  std::array<std::uint8_t, 32> key{};
  // Pass phrase, salt and iteration count must match what Decrypt uses, or the last block would
  // come out as noise instead of the chosen bytes.
  pbkdf2_hmac_sha1(std::span(reinterpret_cast<const std::uint8_t*>(kPass.data()), kPass.size()),
                   std::span(raw).subspan(0, 32), StringCipher::DerivationIterations, key);
  std::array<std::uint8_t, 64> body{};
  // A first block of plain "x" shows that the text before the last block comes through whole.
  std::fill(body.begin(), body.begin() + 32, 'x');
  std::copy(last_block.begin(), last_block.end(), body.begin() + 32);
  const Rijndael256 cipher(key);
  // Encrypted in place and without any padding added, so the last block reaches Decrypt exactly as
  // given.
  cipher.cbc_encrypt(std::span(raw).subspan<32, 32>(), body, body);
  raw.insert(raw.end(), body.begin(), body.end());
  return base64_encode(raw);
}

std::array<std::uint8_t, 32> block_ending(std::initializer_list<std::uint8_t> tail) {
  std::array<std::uint8_t, 32> block{};
  std::fill(block.begin(), block.end(), 'y');
  // Written over the end of a block of "y": four bytes of 4 leave 28 "y" in front. The letter has
  // the value 121, which is no valid padding count.
  std::copy(tail.begin(), tail.end(), block.end() - static_cast<std::ptrdiff_t>(tail.size()));
  return block;
}

struct PaddingCase {
  std::string_view name;
  std::array<std::uint8_t, 32> last_block;
  std::optional<std::size_t> kept;  // bytes of the last block kept, or none when it must fail
};

TEST(StringCipher, ChecksEveryPaddingByte) {
  std::array<std::uint8_t, 32> full{};
  full.fill(32);
  std::array<std::uint8_t, 32> full_but_first = full;
  // The one wrong byte is the farthest from the end, so a check that stops even one byte early
  // would accept this block.
  full_but_first[0] = 31;
  // The last byte gives the count, which must lie in 1 to 32, and that many bytes must all hold
  // it. In 4, 3, 4, 4 the count is fine but one byte disagrees; with four fives the count asks for
  // five bytes and finds "y" in the fifth.
  const std::vector<PaddingCase> cases = {
      {"one byte of padding", block_ending({1}), 31},
      {"four bytes of padding", block_ending({4, 4, 4, 4}), 28},
      {"a full block of padding", full, 0},
      {"count 0", block_ending({0}), std::nullopt},
      {"count 33", block_ending({33}), std::nullopt},
      {"count 255", block_ending({255}), std::nullopt},
      {"one padding byte differs", block_ending({4, 3, 4, 4}), std::nullopt},
      {"first of 32 differs", full_but_first, std::nullopt},
      {"count longer than the bytes that hold it", block_ending({'y', 5, 5, 5, 5}), std::nullopt},
  };
  for (const auto& c : cases) {
    const Result<std::string> text = StringCipher::Decrypt(envelope_with_last_block(c.last_block), kPass);
    if (c.kept) {
      ASSERT_TRUE(text.ok()) << c.name << ": " << text.error();
      // A full block of padding keeps 0 bytes, which leaves just the 32 "x" of the first block.
      EXPECT_EQ(text.value(), std::string(32, 'x') + std::string(*c.kept, 'y')) << c.name;
    } else {
      ASSERT_FALSE(text.ok()) << c.name;
      // All the rejected blocks share one message, whether the count or a single byte is wrong.
      EXPECT_NE(text.error().find("wrong pass phrase or damaged document"), std::string::npos)
          << c.name << ": " << text.error();
    }
  }
}

struct FailureCase {
  std::string_view name;
  std::string envelope;
  std::string_view error_part;
};

TEST(StringCipher, EachFailureHasItsOwnError) {
  const std::string good = StringCipher::Encrypt("<config/>", kPass).value();
  std::string starred = good;
  // The asterisk is outside the Base64 alphabet, so decoding fails before any key is derived from
  // the text.
  starred[10] = '*';
  // Sizes are chosen around the 64 bytes of salt and IV: 63 is one short, 64 leaves no block at
  // all, and 16 or 48 bytes more leave a broken one.
  const std::vector<FailureCase> cases = {
      {"not Base64", starred, "not valid Base64"},
      {"63 bytes", base64_encode(Bytes(63, 1)), "too short"},
      {"nothing decoded", "", "too short"},
      {"salt and IV only", base64_encode(Bytes(64, 1)), "not a whole, non-zero number of 32-byte"},
      {"half a block", base64_encode(Bytes(64 + 16, 1)), "not a whole, non-zero number of 32-byte"},
      {"a block and a half", base64_encode(Bytes(64 + 48, 1)), "not a whole, non-zero number of 32-byte"},
      {"bad padding", envelope_with_last_block(block_ending({0})),
       "bad padding after decryption: wrong pass phrase or damaged document"},
  };
  // Several cases share a marker, and the set folds the seven of them into four kinds.
  std::set<std::string> kinds;
  for (const auto& c : cases) {
    const Result<std::string> text = StringCipher::Decrypt(c.envelope, kPass);
    ASSERT_FALSE(text.ok()) << c.name;
    EXPECT_NE(text.error().find(c.error_part), std::string::npos) << c.name << ": " << text.error();
    kinds.insert(std::string(c.error_part));
  }
  // Each kind's marker appears only in its own error.
  for (const auto& c : cases) {
    const std::string error = StringCipher::Decrypt(c.envelope, kPass).error();
    for (const auto& kind : kinds) {
      // A case is expected to contain its own marker, so only the other kinds are searched for.
      if (kind == c.error_part) continue;
      EXPECT_EQ(error.find(kind), std::string::npos) << c.name << " also says '" << kind << "'";
    }
  }
}

TEST(StringCipher, WrongPassPhraseOfAPublishedEnvelopeFailsOnPadding) {
  for (const auto& row : load_vectors()) {
    // Looks for one row by name, so renaming it in the data file ends in the FAIL below rather
    // than in a test that checks nothing.
    if (row.name != "neg-wrong-pass") continue;
    const Result<std::string> text = StringCipher::Decrypt(row.envelope, row.passphrase);
    ASSERT_FALSE(text.ok());
    // With a wrong key the last block is effectively random, and about one time in 256 it would
    // still end in valid padding, for instance a single 1. A recorded envelope gives the same
    // outcome each time, which a freshly encrypted one would not.
    EXPECT_NE(text.error().find("wrong pass phrase or damaged document"), std::string::npos) << text.error();
    return;
  }
  FAIL() << "no neg-wrong-pass row in cipher_vectors.tsv";
}

}  // namespace
}  // namespace fps
