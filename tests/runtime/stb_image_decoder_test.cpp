#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/image.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace fps {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The stb writer may call this several times for one image, so each call adds to the end of the
// vector in `context`; overwriting would keep only the last piece.
void append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// Encodes `pixels` (rows top to bottom, `channels` bytes each) as a PNG file in memory.
Bytes encode_png(int width, int height, int channels, const Bytes& pixels) {
  Bytes out;
  EXPECT_NE(stbi_write_png_to_func(append, &out, width, height, channels, pixels.data(), width * channels), 0);
  return out;
}

Bytes encode_jpeg(int width, int height, const Bytes& rgb) {
  Bytes out;
  // Quality 100 keeps the loss small, which the JPEG test needs for its tolerance of 8 per colour.
  EXPECT_NE(stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 100), 0);
  return out;
}

// A texture that a failed decode must leave exactly as it was.
Texture sentinel() { return Texture{7, 9, Bytes{1, 2, 3, 4, 5}}; }

void expect_same(const Texture& actual, const Texture& expected) {
  EXPECT_EQ(actual.width, expected.width);
  EXPECT_EQ(actual.height, expected.height);
  EXPECT_EQ(actual.rgba, expected.rgba);
}

// PNG chunk checksum (CRC-32, ISO 3309), for a hand-edited header.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  // This CRC starts from all ones and is inverted at the end; leaving out either step gives a
  // different checksum.
  std::uint32_t crc = 0xffffffffu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // `0u - (crc & 1u)` is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // mixed in only for a set bit, without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xffffffffu;
}

std::uint32_t get_be32(const Bytes& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Most significant byte first: 0, 0, 1, 0 gives 256. The caller must make sure that four bytes
  // exist from `at` on.
  for (int i = 0; i < 4; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

void put_be32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  // The shifts run 24, 16, 8, 0, so 100000 (0x000186a0) is stored as 00 01 86 a0.
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A real 1x1 PNG whose header then claims `width` x `height`: the decoder must refuse it
// from the header alone, before it reserves pixel memory.
Bytes png_claiming(std::uint32_t width, std::uint32_t height) {
  Bytes png = encode_png(1, 1, 4, Bytes{9, 9, 9, 9});
  // 8-byte signature, then IHDR: length (4), type (4), width (4), height (4), ... CRC.
  EXPECT_EQ(get_be32(png, 29), crc32(png.data() + 12, 17)) << "IHDR not where expected";
  // Width sits at 8 + 4 + 4 = 16 and height four bytes later; the 13 data bytes end at 29, where
  // the checksum begins.
  put_be32(png, 16, width);
  put_be32(png, 20, height);
  // The checksum covers the type and the data, 17 bytes from offset 12, so it must be computed
  // after both sizes are written.
  put_be32(png, 29, crc32(png.data() + 12, 17));
  return png;
}

TEST(StbImageDecoder, PngPixelsArriveAsRgbaTopRowFirst) {
  // 2 wide, 3 high, every pixel different, alpha varying.
  const Bytes pixels = {
      255, 0,  0,   255, /**/ 0,  255, 0,  200,  // top row
      0,   0,  255, 150, /**/ 10, 20,  30, 100,  // middle row
      40,  50, 60,  50,  /**/ 70, 80,  90, 0,    // bottom row
  };
  // Starting from other contents shows that the decoder sets every field itself.
  Texture texture = sentinel();
  const Status status = load_image(texture, encode_png(2, 3, 4, pixels));
  ASSERT_TRUE(status.ok()) << status.error();
  EXPECT_EQ(texture.width, 2);
  EXPECT_EQ(texture.height, 3);
  EXPECT_EQ(texture.rgba, pixels);
}

struct ChannelCase {
  int channels;
  Bytes source;  // one 2x1 image in `channels` bytes per pixel
  Bytes rgba;    // what the decoder must produce
};

// Grey is copied into all three colours and a missing alpha becomes 255: the two-channel pixel 17,
// 90 turns into 17, 17, 17, 90, while the single grey 17 turns into 17, 17, 17, 255.
TEST(StbImageDecoder, EveryPngChannelLayoutBecomesRgba) {
  const std::vector<ChannelCase> cases = {
      {1, {17, 240}, {17, 17, 17, 255, 240, 240, 240, 255}},
      {2, {17, 90, 240, 0}, {17, 17, 17, 90, 240, 240, 240, 0}},
      {3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
      {4, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    Texture texture;
    const Status status = load_image(texture, encode_png(2, 1, c.channels, c.source));
    ASSERT_TRUE(status.ok()) << c.channels << " channels: " << status.error();
    EXPECT_EQ(texture.width, 2);
    EXPECT_EQ(texture.height, 1);
    EXPECT_EQ(texture.rgba, c.rgba) << c.channels << " channels";
  }
}

TEST(StbImageDecoder, JpegDecodesToOpaqueRgbaCloseToTheSource) {
  // Two flat 8x8 blocks side by side: JPEG keeps flat blocks nearly exact.
  constexpr int kWidth = 16;
  constexpr int kHeight = 8;
  const std::array<std::uint8_t, 3> left = {200, 40, 30};
  const std::array<std::uint8_t, 3> right = {20, 60, 220};
  Bytes rgb;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto& colour = x < 8 ? left : right;
      rgb.insert(rgb.end(), colour.begin(), colour.end());
    }
  }
  Texture texture = sentinel();
  const Status status = load_image(texture, encode_jpeg(kWidth, kHeight, rgb));
  ASSERT_TRUE(status.ok()) << status.error();
  ASSERT_EQ(texture.width, kWidth);
  ASSERT_EQ(texture.height, kHeight);
  // Fatal on purpose: the loops below index up to 16 * 8 * 4 = 512 bytes and would read past the
  // end of a shorter vector.
  ASSERT_EQ(texture.rgba.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto& colour = x < 8 ? left : right;
      const std::size_t at = static_cast<std::size_t>((y * kWidth + x) * 4);
      for (std::size_t ch = 0; ch < 3; ++ch) {
        // JPEG is lossy, so a red of 200 may come back as anything from 192 to 208.
        EXPECT_NEAR(texture.rgba[at + ch], colour[ch], 8) << "pixel " << x << "," << y;
      }
      // JPEG stores no alpha, so the decoder fills it in and it must be exact.
      EXPECT_EQ(texture.rgba[at + 3], 255) << "pixel " << x << "," << y;
    }
  }
}

struct SizeCase {
  int width;
  int height;
  bool accepted;
};

TEST(StbImageDecoder, SidesUpTo16384PixelsAreAccepted) {
  const std::vector<SizeCase> cases = {{16384, 1, true}, {1, 16384, true}, {16385, 1, false}, {1, 16385, false}};
  for (const auto& c : cases) {
    const Bytes grey(static_cast<std::size_t>(c.width) * c.height, 128);
    Texture texture = sentinel();
    const Status status = load_image(texture, encode_png(c.width, c.height, 1, grey));
    ASSERT_EQ(status.ok(), c.accepted) << c.width << "x" << c.height << ": " << status.error();
    if (c.accepted) {
      EXPECT_EQ(texture.width, c.width);
      EXPECT_EQ(texture.height, c.height);
      EXPECT_EQ(texture.rgba.size(), static_cast<std::size_t>(c.width) * c.height * 4);
    } else {
      EXPECT_NE(status.error().find("16384 pixels a side"), std::string::npos) << status.error();
      expect_same(texture, sentinel());
    }
  }
}

TEST(StbImageDecoder, APictureOverTheCallersAreaIsRefusedFromItsHeader) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::int64_t max_pixels;
    std::string error;  // empty: decoded
  } cases[] = {
      {"8 x 8 within 64", encode_png(8, 8, 1, Bytes(64, 9)), 64, ""},
      {"8 x 8 over 63", encode_png(8, 8, 1, Bytes(64, 9)), 63,
       "image decode failed: 8 x 8 pixels is more than 63 (too large)"},
      {"a header claiming 16384 x 16384", png_claiming(16384, 16384), std::int64_t{4096} * 4096,
       "image decode failed: 16384 x 16384 pixels is more than 16777216 (too large)"},
  };
  for (const Case& c : cases) {
    Texture texture = sentinel();
    const Status status = load_image(texture, c.bytes, c.max_pixels);
    if (c.error.empty()) {
      ASSERT_TRUE(status.ok()) << c.what << ": " << status.error();
      EXPECT_EQ(texture.width * texture.height, 64) << c.what;
    } else {
      ASSERT_FALSE(status.ok()) << c.what;
      EXPECT_EQ(status.error(), c.error) << c.what;
      expect_same(texture, sentinel());
    }
  }
}

struct BadCase {
  std::string what;
  Bytes bytes;
  std::string reason;  // part of the error text that names the cause
};

TEST(StbImageDecoder, BytesThatDoNotDecodeLeaveTheTextureUntouched) {
  const Bytes png = encode_png(2, 3, 4, Bytes(24, 77));
  const Bytes jpeg = encode_jpeg(8, 8, Bytes(192, 99));
  const std::string text = "<html>404 not found</html>";
  const std::vector<BadCase> cases = {
      {"empty", {}, "no bytes"},
      {"html page", Bytes(text.begin(), text.end()), "unknown image type"},
      {"zeros", Bytes(64, 0), "unknown image type"},
      {"png signature only", Bytes(png.begin(), png.begin() + 8), "(first not IHDR)"},
      {"png cut in half", Bytes(png.begin(), png.begin() + static_cast<long>(png.size() / 2)),
       "image decode failed: corrupt image data (PNG data ends early"},
      {"png without its end", Bytes(png.begin(), png.end() - 12),
       "image decode failed: corrupt image data (PNG data ends early"},
      {"jpeg cut short", Bytes(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 3)),
       "image decode failed: corrupt image data (JPEG data ends early or is corrupt)"},
      {"jpeg marker only", Bytes{0xff, 0xd8, 0xff}, "image decode failed"},
      {"png claiming 100000 x 100000", png_claiming(100000, 100000), "16384 pixels a side"},
      {"png claiming 70000 x 1", png_claiming(70000, 1), "16384 pixels a side"},
      {"png claiming 0 x 4", png_claiming(0, 4), "(0-pixel image)"},
      {"bmp header", Bytes{'B', 'M', 0x46, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0, 0x28, 0, 0, 0}, "unknown image type"},
  };
  for (const auto& c : cases) {
    Texture texture = sentinel();
    const Status status = load_image(texture, c.bytes);
    ASSERT_FALSE(status.ok()) << c.what;
    EXPECT_NE(status.error().find(c.reason), std::string::npos) << c.what << ": " << status.error();
    expect_same(texture, sentinel());
  }
}

TEST(StbImageDecoder, ASuccessfulDecodeReplacesTheWholeTexture) {
  Texture texture;
  ASSERT_TRUE(load_image(texture, encode_png(4, 4, 4, Bytes(64, 5))).ok());
  ASSERT_TRUE(load_image(texture, encode_png(1, 2, 4, Bytes{1, 2, 3, 4, 5, 6, 7, 8})).ok());
  EXPECT_EQ(texture.width, 1);
  EXPECT_EQ(texture.height, 2);
  EXPECT_EQ(texture.rgba, (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Sanitizers keep freed memory for a while: resident memory says nothing there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentMemoryMeans = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kResidentMemoryMeans = false;
#else
constexpr bool kResidentMemoryMeans = true;
#endif
#else
constexpr bool kResidentMemoryMeans = true;
#endif

// A "VmRSS:" or "VmHWM:" figure of this process, in KiB; -1 when it cannot be read.
long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long kib = -1;
  while (status >> name) {
    if (name == field) {
      status >> kib;
      return kib;
    }
    status.ignore(1 << 12, '\n');
  }
  return -1;
}

// How far resident memory rises above where it stood while `work` runs, in KiB, measured in
// a child process (this one holds what earlier tests left behind); -2 when `work` says it
// failed; nothing when the kernel cannot reset its high-water mark.
std::optional<long> peak_rise_kib(const std::function<bool()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::close(fds[0]);
    long rise = -1;
    // Large blocks come from mmap and go back at once: the heap keeps no holes that
    // resident memory would still count (glibc raises this threshold as blocks are freed).
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;  // the high-water mark restarts from what is resident now
    if (clear) {
      const long before = status_kib("VmRSS:");
      const bool worked = work();
      const long peak = status_kib("VmHWM:");
      if (before >= 0 && peak >= 0) rise = peak - before;
      if (!worked) rise = -2;
    }
    const bool sent = ::write(fds[1], &rise, sizeof rise) == static_cast<ssize_t>(sizeof rise);
    ::_exit(sent ? 0 : 2);  // never back into the test framework
  }
  ::close(fds[1]);
  long rise = -1;
  const bool read = ::read(fds[0], &rise, sizeof rise) == static_cast<ssize_t>(sizeof rise);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!read || rise == -1) return std::nullopt;
  return rise;
}

// The decoded pixels become the texture as they are: a grey picture of 4096 x 4096 (64 MiB
// as RGBA) peaks at its grey rows and the RGBA ones (80 MiB), not at two RGBA copies (128).
TEST(StbImageDecoder, TheDecodedPixelsAreNotCopiedOnceMore) {
  if (!kResidentMemoryMeans) GTEST_SKIP() << "resident memory is the sanitizer's under it";
  constexpr int kSide = 4096;
  const Bytes png = encode_png(kSide, kSide, 1, Bytes(static_cast<std::size_t>(kSide) * kSide, 128));
  const long rgba_kib = static_cast<long>(kSide) * kSide * 4 / 1024;
  const std::optional<long> rise = peak_rise_kib([&] {
    Texture texture;
    return load_image(texture, png).ok() && texture.rgba.size() == static_cast<std::size_t>(rgba_kib) * 1024;
  });
  if (!rise) GTEST_SKIP() << "the kernel does not reset the resident high-water mark";
  ASSERT_NE(*rise, -2) << "the picture did not decode to 4096 x 4096 RGBA";
  EXPECT_LT(*rise, rgba_kib * 3 / 2) << "peak rise " << *rise << " KiB for " << rgba_kib << " KiB of pixels";
}

}  // namespace
}  // namespace fps
