#pragma once
// Image decoding: PNG or JPEG bytes into an RGBA texture.

#include <cstdint>
#include <span>
#include <vector>

#include "platform/result.h"

namespace fps {

struct Texture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// The most pixels a decoded picture may cover unless the caller says otherwise.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{16384} * 16384;

// Decodes `bytes` into `texture`. On failure returns the reason and leaves the texture
// as it was. A picture whose header gives more than `max_pixels` (width times height) is
// refused before anything is decoded.
Status load_image(Texture& texture, std::span<const std::uint8_t> bytes, std::int64_t max_pixels = kMaxImagePixels);

}  // namespace fps
