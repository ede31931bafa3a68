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

// Decodes `bytes` into `texture`. On failure returns the reason and leaves the texture
// as it was.
Status load_image(Texture& texture, std::span<const std::uint8_t> bytes);

}  // namespace fps
