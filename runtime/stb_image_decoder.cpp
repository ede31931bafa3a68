// The image decoding backend: stb_image, restricted to the two formats the game's
// downloaded promotion images use (PNG and JPEG). Every result is converted to 8-bit
// RGBA, rows top to bottom, whatever the file's own channel count or bit depth.
// Not handled: JPEG EXIF orientation (pixels come out as stored), PNG gamma and
// colour profiles, animated formats.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/image.h"
#include "platform/result.h"

namespace fps {
namespace {
// Largest width or height accepted. Anything bigger is a corrupt or hostile header:
// decoding it would mean allocating gigabytes for a promotion image. stb enforces it
// (STBI_MAX_DIMENSIONS below) while reading the header, before it allocates anything.
constexpr int kMaxImageSide = 16384;

// stb's buffers live in byte vectors, each behind a small header pointing back at its vector,
// so the decoded pixels become the texture's vector as they are: no second full copy of a
// picture is ever made (a 4096 x 4096 one is 64 MB).
using Block = std::vector<std::uint8_t>;
constexpr std::size_t kBlockHeader = 16;  // keeps the data as aligned as malloc's

Block* block_of(void* data) {
  Block* block = nullptr;
  std::memcpy(&block, static_cast<std::uint8_t*>(data) - kBlockHeader, sizeof block);
  return block;
}

// malloc (data null) or realloc for stb; null when memory runs out, the old block kept.
void* stb_realloc(void* data, std::size_t size) noexcept {
  try {
    std::unique_ptr<Block> fresh;
    Block* block = data != nullptr ? block_of(data) : (fresh = std::make_unique<Block>()).get();
    block->resize(kBlockHeader + size);  // all or nothing: a failed resize changes nothing
    fresh.release();
    std::memcpy(block->data(), &block, sizeof block);
    return block->data() + kBlockHeader;
  } catch (...) {  // bad_alloc, or a size past what a vector holds
    return nullptr;
  }
}

void stb_free(void* data) noexcept {
  if (data != nullptr) delete block_of(data);
}

// stb's result as the vector it lives in: the header goes (moved in place), the size is
// trimmed to `size` bytes.
std::vector<std::uint8_t> take_block(void* data, std::size_t size) {
  std::unique_ptr<Block> block(block_of(data));
  block->erase(block->begin(), block->begin() + kBlockHeader);
  block->resize(size);
  return std::move(*block);
}

}  // namespace
}  // namespace fps

#define STBI_MALLOC(size) fps::stb_realloc(nullptr, size)
#define STBI_REALLOC(data, size) fps::stb_realloc(data, size)
#define STBI_FREE(data) fps::stb_free(data)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO              // we decode from memory only
#define STBI_MAX_DIMENSIONS 16384  // a larger side fails with stb's reason "too large"
#include <stb/stb_image.h>
static_assert(STBI_MAX_DIMENSIONS == fps::kMaxImageSide, "one size bound, enforced by stb and by us");

namespace fps {
namespace {

// stb's reason for the last failure, or ours where stb's text would not read well.
std::string stb_reason() {
  const char* raw = stbi_failure_reason();
  const std::string_view reason = raw != nullptr ? raw : "";
  // stb names an unknown PNG chunk by its four type bytes; when the file just ends those
  // bytes are zeros, and the text comes out empty or cut short.
  if (reason.size() < 4) return "PNG data ends early or holds an unknown chunk";
  // The PNG probe runs before the JPEG decoder, and its complaint stays behind when a
  // JPEG fails without a reason of its own.
  if (reason == "bad png sig") return "JPEG data ends early or is corrupt";
  return std::string(reason);
}

std::string too_many_pixels(int width, int height, std::int64_t max_pixels) {
  return "image decode failed: " + std::to_string(width) + " x " + std::to_string(height) + " pixels is more than " +
         std::to_string(max_pixels) + " (too large)";
}

std::string failure(const char* what) {
  return std::string("image decode failed: ") + what + " (" + stb_reason() + ")";
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

Status load_image(Texture& texture, std::span<const std::uint8_t> bytes, std::int64_t max_pixels) {
  if (bytes.empty()) return Error{"image decode failed: no bytes"};
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return Error{"image decode failed: " + std::to_string(bytes.size()) + " bytes is more than an image file may hold"};
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());

  // The header first: a small file can claim a huge picture, and its size decides whether
  // it is decoded at all. When the header does not read, the decode below names the cause
  // (stb's header probe says little more than "unknown image type").
  int width = 0;
  int height = 0;
  int channels = 0;
  const bool header_read = stbi_info_from_memory(data, length, &width, &height, &channels) != 0;
  if (header_read && static_cast<std::int64_t>(width) * height > max_pixels) {
    return Error{too_many_pixels(width, height, max_pixels)};
  }

  std::unique_ptr<stbi_uc, StbFree> pixels(
      stbi_load_from_memory(data, length, &width, &height, &channels, STBI_rgb_alpha));
  if (pixels == nullptr) {
    if (stb_reason() == "too large") {
      return Error{"image decode failed: more than " + std::to_string(kMaxImageSide) + " pixels a side (too large)"};
    }
    return Error{failure(header_read ? "corrupt image data" : "not a readable PNG or JPEG")};
  }
  FPS_ASSERT(width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide,
             "stb decoded a size outside its own bound");
  // The header and the decode agree on the size; checked again all the same.
  if (static_cast<std::int64_t>(width) * height > max_pixels) return Error{too_many_pixels(width, height, max_pixels)};

  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  std::vector<std::uint8_t> rgba = take_block(pixels.release(), size);
  // Only now, with everything decoded, is the caller's texture replaced.
  texture.width = width;
  texture.height = height;
  texture.rgba = std::move(rgba);
  return ok_status();
}

}  // namespace fps
