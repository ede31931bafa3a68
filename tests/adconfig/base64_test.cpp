/*
 * Checks the Base64 encoder and decoder in both directions. Fixed pairs pin the encoder's output,
 * a round trip over growing inputs ties the two functions together, and two tables mark the border
 * between text the decoder accepts and text it refuses. Refusals come back as a failed Result
 * whose message is checked too, including the offset or the character count it reports.
 */
#include "adconfig/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace fps {
namespace {

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

struct EncodeCase {
  std::string_view plain;
  std::string_view encoded;
};

TEST(Base64, EncodesWithStandardAlphabetAndPadding) {
  const std::vector<EncodeCase> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      // The two characters that differ between the standard and the URL alphabet.
      {"\xfb\xff\xbf", "+/+/"},
  };
  // The last case splits into the six-bit values 62, 63, 62, 63, which are '+' and '/' in the
  // standard alphabet.
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(bytes_of(c.plain)), c.encoded) << "plain: " << c.plain;
  }
}

TEST(Base64, RoundTripsEveryLengthAndByteValue) {
  Bytes all(256);
  // Descending values, so the full length holds every byte once, while the growing prefixes end in
  // a full group, one pad or two pads.
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(255 - i);
  for (std::size_t n = 0; n <= all.size(); ++n) {
    const Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
    const std::string text = base64_encode(part);
    EXPECT_EQ(text.size() % 4, 0u);
    const Result<Bytes> back = base64_decode(text);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), part) << "length " << n;
  }
}

struct AcceptCase {
  std::string_view name;
  std::string_view text;
  std::string_view bytes;
};

TEST(Base64, AcceptsWhatThePublishersRuntimeAccepts) {
  const std::vector<AcceptCase> cases = {
      {"plain", "Zm9vYmFy", "foobar"},
      {"empty", "", ""},
      {"only whitespace", " \t\r\n", ""},
      {"trailing newline", "Zm9vYmFy\n", "foobar"},
      {"trailing CRLF", "Zm9vYg==\r\n", "foob"},
      {"leading whitespace", "\t  Zm9v", "foo"},
      {"line breaks inside a quad", "Zm\n9v\r\nYm\nFy", "foobar"},
      {"spaces between every character", "Z m 9 v Y g = =", "foob"},
      {"whitespace between the two pads", "Zm9vYg=\n=", "foob"},
      {"whitespace after the pads", "Zm9vYmE= \n", "fooba"},
      // Non-zero unused bits in the last character are dropped, not rejected.
      {"unused 4 bits set", "Zm9vYh==", "foob"},
      {"unused 4 bits all set", "Zm9vYv==", "foob"},
      {"unused 2 bits set", "Zm9vYmF=", "fooba"},
      {"unused 2 bits all set", "Zm9vYmH=", "fooba"},
  };
  // For the unused bits, take "Zm9vYh==": 'Y' is 24 and 'h' is 33, binary 100001. Its top two bits
  // complete the byte 98, 'b', and the low 0001 is dropped, so the result equals that of
  // "Zm9vYg==".
  for (const auto& c : cases) {
    const Result<Bytes> decoded = base64_decode(c.text);
    ASSERT_TRUE(decoded.ok()) << c.name << ": " << decoded.error();
    EXPECT_EQ(decoded.value(), bytes_of(c.bytes)) << c.name;
  }
}

struct RejectCase {
  std::string_view name;
  std::string_view text;
  std::string_view error_part;  // the error text must say this
};

TEST(Base64, RejectsOtherCharactersBadPaddingAndPartialGroups) {
  using namespace std::string_view_literals;
  // Offsets count every character of the input, whitespace included: in "Zm9vYg==\n=" the stray
  // pad is at 9. The length messages skip whitespace, so "Zm9v Ym Fy\nZ" counts as 9. The NUL case
  // needs its sv suffix, because a plain literal would end at the NUL and leave the valid "Zm9v".
  const std::vector<RejectCase> cases = {
      {"URL alphabet '-'", "Zm9v-mFy", "'-' at offset 4 is not in the alphabet"},
      {"URL alphabet '_'", "Zm9v_mFy", "'_' at offset 4 is not in the alphabet"},
      {"star", "Zm*vYmFy", "'*' at offset 2 is not in the alphabet"},
      {"dot", "Zm9vYmFy.", "'.' at offset 8"},
      {"vertical tab is not skipped", "Zm9v\vYmFy", "byte 0x0B at offset 4"},
      {"form feed is not skipped", "Zm9v\fYmFy", "byte 0x0C at offset 4"},
      {"NUL", "Zm9v\0YmFy"sv, "byte 0x00 at offset 4"},
      {"non-ASCII", "Zm9v\xc3\xa9mFy", "byte 0xC3 at offset 4"},
      {"pad first", "=m9v", "'=' at offset 0"},
      {"pad second", "Z=9v", "'=' at offset 1"},
      {"three pads", "Zm9vY===", "'=' at offset 5"},
      {"data after a pad in its quad", "Zm=v", "'v' at offset 3 follows '=' padding"},
      {"data after padded quad", "Zm9vYg==Zm9v", "'Z' at offset 8 follows the '=' padding"},
      {"pad after padded quad", "Zm9vYg==\n=", "'=' at offset 9 follows the '=' padding"},
      {"length 1", "Z", "1 characters (whitespace skipped) is not a multiple of 4"},
      {"length 6", "Zm9vYg", "6 characters (whitespace skipped) is not a multiple of 4"},
      {"length 7 with a pad", "Zm9vYg=", "7 characters (whitespace skipped) is not a multiple of 4"},
      {"length 9 hidden by whitespace", "Zm9v Ym Fy\nZ", "9 characters (whitespace skipped) is not a multiple of 4"},
  };
  for (const auto& c : cases) {
    const Result<Bytes> decoded = base64_decode(c.text);
    ASSERT_FALSE(decoded.ok()) << c.name;
    // Searching backwards from position 0 can match only at the start, so this requires the
    // message to begin with the prefix.
    EXPECT_EQ(decoded.error().rfind("not valid Base64: ", 0), 0u) << c.name << ": " << decoded.error();
    EXPECT_NE(decoded.error().find(c.error_part), std::string::npos) << c.name << ": " << decoded.error();
  }
}

}  // namespace
}  // namespace fps
