#pragma once
// Saving what the window shows: the pixels of the frame just drawn, as a PNG file.

#include <string>

#include "platform/result.h"

namespace fps::render {

// Reads the drawn (back) buffer of the current GL context, `width` x `height` pixels, and
// writes it to `path` as an RGB PNG, top row first.
Status write_framebuffer_png(const std::string& path, int width, int height);

}  // namespace fps::render
