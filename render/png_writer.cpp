#include "render/png_writer.h"

#include <vector>

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ASSERT(x) ((void)(x))
#include <stb/stb_image_write.h>

namespace fps::render {

Status write_framebuffer_png(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) return Error{"nothing drawn to save"};
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<unsigned char> pixels(count * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  // RGBA bytes are the one read format every ES context must give; the picture is opaque,
  // whatever alpha the back buffer holds, so the alpha is dropped.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t c = 0; c < 3; ++c) pixels[i * 3 + c] = pixels[i * 4 + c];
  }
  // GL's rows run bottom to top; PNG's top to bottom.
  stbi_flip_vertically_on_write(1);
  if (stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) == 0) {
    return Error{"cannot write the screenshot " + path};
  }
  return ok_status();
}

}  // namespace fps::render
