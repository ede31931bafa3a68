#include "adconfig/base64.h"

#include <array>
#include <cstddef>

namespace fps {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decoding classes beside the 64 sextet values.
constexpr std::uint8_t kSkip = 0xFE;     // whitespace the decoder passes over
constexpr std::uint8_t kPad = 0xFD;      // '='
constexpr std::uint8_t kInvalid = 0xFF;  // everything else

constexpr std::array<std::uint8_t, 256> make_decode_table() {
  std::array<std::uint8_t, 256> table{};
  for (auto& entry : table) entry = kInvalid;
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    table[static_cast<std::uint8_t>(kAlphabet[i])] = static_cast<std::uint8_t>(i);
  }
  table[' '] = kSkip;
  table['\t'] = kSkip;
  table['\r'] = kSkip;
  table['\n'] = kSkip;
  table['='] = kPad;
  return table;
}

constexpr std::array<std::uint8_t, 256> kDecodeTable = make_decode_table();

// A character for an error text: printable ASCII as itself, anything else as its code.
std::string describe(unsigned char c) {
  if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 0x0F];
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v =
        (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | std::uint32_t{bytes[i + 2]};
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (rest == 2) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Result<Bytes> base64_decode(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;      // sextets of the current quad, high first
  std::size_t in_group = 0;     // sextets (or pads) gathered in the current quad
  std::size_t pads = 0;         // '=' in the current quad
  bool ended = false;           // a padded quad is complete: only whitespace may follow
  std::size_t significant = 0;  // characters counted, whitespace skipped
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const auto c = static_cast<unsigned char>(text[pos]);
    const std::uint8_t v = kDecodeTable[c];
    if (v == kSkip) continue;
    if (v == kInvalid) {
      return Error{"not valid Base64: " + describe(c) + " at offset " + std::to_string(pos) +
                   " is not in the alphabet"};
    }
    ++significant;
    if (ended) {
      return Error{"not valid Base64: " + describe(c) + " at offset " + std::to_string(pos) +
                   " follows the '=' padding that ends the text"};
    }
    if (v == kPad) {
      // '=' may only fill the third and fourth place of the last quad.
      if (in_group < 2) {
        return Error{"not valid Base64: '=' at offset " + std::to_string(pos) +
                     " is not in the last two places of a group of four"};
      }
      ++pads;
      ++in_group;
    } else {
      if (pads > 0) {
        return Error{"not valid Base64: " + describe(c) + " at offset " + std::to_string(pos) +
                     " follows '=' padding in its group of four"};
      }
      group = (group << 6) | v;
      ++in_group;
    }
    if (in_group == 4) {
      if (pads == 0) {
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        out.push_back(static_cast<std::uint8_t>(group >> 8));
        out.push_back(static_cast<std::uint8_t>(group));
      } else if (pads == 1) {
        // 18 bits: two bytes, the low 2 bits are unused and may be anything.
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
      } else {
        // 12 bits: one byte, the low 4 bits are unused and may be anything.
        out.push_back(static_cast<std::uint8_t>(group >> 4));
      }
      group = 0;
      in_group = 0;
      ended = pads > 0;
      pads = 0;
    }
  }
  if (in_group != 0) {
    return Error{"not valid Base64: " + std::to_string(significant) +
                 " characters (whitespace skipped) is not a multiple of 4"};
  }
  return out;
}

}  // namespace fps
