#pragma once
// Texts drawn with DejaVu Sans through SDL2_ttf: each (text, pixel size) is rendered once
// into a white texture that the painter tints with the text's colour. Entries not used for
// a while are released, so a counter that changes every frame does not fill the GPU.

#include <map>
#include <string>
#include <utility>

#include "platform/result.h"
#include "render/quad_painter.h"

namespace fps::render {

// The font file the window uses: FPS_FONT when set, else DejaVu Sans where Debian puts it.
std::string default_font_path();

class TextCache {
 public:
  static Result<std::unique_ptr<TextCache>> open(const std::string& font_path);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of `text` at `pixel_size` (an empty texture for an empty text).
  const GlTexture& get(const std::string& text, int pixel_size);
  // Called once per drawn frame: forgets entries unused for some frames.
  void end_frame();

 private:
  TextCache() = default;
  struct Entry {
    GlTexture texture;
    long last_used = 0;
  };
  void* font_for(int pixel_size);  // TTF_Font*

  std::string path_;
  std::map<int, void*> fonts_;  // by pixel size
  std::map<std::pair<std::string, int>, Entry> entries_;
  long frame_ = 0;
  GlTexture none_;
};

}  // namespace fps::render
