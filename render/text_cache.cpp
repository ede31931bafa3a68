/*
 * Renders texts to textures and keeps them for as long as they are being drawn. get() looks up the
 * text and size, and on a miss opens the font at that size, renders, repacks the pixels and
 * uploads them. Each lookup stamps its entry with the frame counter, which end_frame() advances
 * before releasing entries whose stamp is too old.
 */
#include "render/text_cache.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

namespace fps::render {
namespace {

constexpr long kKeepFrames = 120;  // a text not drawn for this many frames is released
constexpr int kMinPixels = 6;
constexpr int kMaxPixels = 256;

}  // namespace

std::string default_font_path() {
  if (const char* font = std::getenv("FPS_FONT"); font != nullptr && *font != '\0') return font;
  return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

Result<std::unique_ptr<TextCache>> TextCache::open(const std::string& font_path) {
  if (TTF_WasInit() == 0 && TTF_Init() != 0) return Error{std::string("cannot start SDL_ttf: ") + TTF_GetError()};
  std::unique_ptr<TextCache> cache(new TextCache());
  cache->path_ = font_path;
  // Opening one size up front reports an unreadable font here; later failures only give empty
  // textures.
  if (cache->font_for(24) == nullptr) return Error{"cannot read the font " + font_path + ": " + TTF_GetError()};
  return cache;
}

TextCache::~TextCache() {
  for (auto& [key, entry] : entries_) release(entry.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(static_cast<TTF_Font*>(font));
  TTF_Quit();
}

void* TextCache::font_for(int pixel_size) {
  auto it = fonts_.find(pixel_size);
  if (it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(path_.c_str(), pixel_size);
  if (font == nullptr) return nullptr;
  fonts_[pixel_size] = font;
  return font;
}

const GlTexture& TextCache::get(const std::string& text, int pixel_size) {
  if (text.empty()) return none_;
  // Clamped before the key is made, so sizes 300 and 256 share one entry.
  pixel_size = std::clamp(pixel_size, kMinPixels, kMaxPixels);
  auto key = std::make_pair(text, pixel_size);
  auto it = entries_.find(key);
  if (it != entries_.end()) {
    it->second.last_used = frame_;
    return it->second.texture;
  }
  Entry entry;
  entry.last_used = frame_;
  auto* font = static_cast<TTF_Font*>(font_for(pixel_size));
  SDL_Surface* rendered = font ? TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255}) : nullptr;
  if (rendered != nullptr) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (rgba != nullptr) {
      // Tightly packed rows for the upload.
      std::vector<unsigned char> pixels(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
      // SDL may pad its rows, so each is read at a multiple of pitch and written at a multiple of
      // w * 4.
      for (int row = 0; row < rgba->h; ++row) {
        std::copy_n(static_cast<unsigned char*>(rgba->pixels) + static_cast<std::ptrdiff_t>(row) * rgba->pitch,
                    rgba->w * 4, pixels.data() + static_cast<std::ptrdiff_t>(row) * rgba->w * 4);
      }
      entry.texture = upload_rgba(pixels.data(), rgba->w, rgba->h);
      SDL_FreeSurface(rgba);
    }
  }
  // A failed render is stored too, with its empty texture, so it is not tried again each frame.
  // The map's nodes stay put, so the reference holds until end_frame() drops the entry.
  return entries_.emplace(key, entry).first->second.texture;
}

void TextCache::end_frame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry last used in frame 10 survives while the counter is at most 130 and goes at 131.
    if (frame_ - it->second.last_used > kKeepFrames) {
      release(it->second.texture);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace fps::render
