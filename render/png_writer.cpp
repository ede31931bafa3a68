/*
 * Copies the back buffer into memory and hands it to stb_image_write as a PNG. Call it after
 * drawing and before the buffers are swapped, since a swap leaves the back buffer undefined.
 */
#include "render/png_writer.h"

#include <vector>

#include <epoxy/gl.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ASSERT(x) ((void)(x))
#include <stb/stb_image_write.h>

namespace fps::render {

Status write_framebuffer_png(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) return Error{"nothing drawn to save"};
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // Rows are packed without padding. With GL's default alignment of 4, a row 5 pixels wide would
  // take 16 bytes instead of 15 and overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL's rows run bottom to top; PNG's top to bottom.
  stbi_flip_vertically_on_write(1);
  // The last argument is the distance between rows in bytes, three per pixel.
  if (stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) == 0) {
    return Error{"cannot write the screenshot " + path};
  }
  return ok_status();
}

}  // namespace fps::render
