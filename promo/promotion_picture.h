#pragma once
// What the house ads share about a promotion picture: where its cache file lives, turning
// bytes into a texture, and putting a texture on a raw image.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/engine.h"
#include "platform/image.h"
#include "platform/routines.h"
#include "platform/ui.h"

namespace fps {

// The size of the texture a picture is decoded into; decoding replaces it with the picture's.
inline constexpr int kPromotionTextureSize = 250;

// The most pixels a promotion picture may have (4096 x 4096): a picture claiming more is
// refused from its header, before a byte is decoded.
inline constexpr std::int64_t kMaxPromotionPixels = std::int64_t{4096} * 4096;

// Persistent data folder + "/" + package + link key + ".png"; empty when there is no package
// (such a picture is fetched but never cached).
std::string promotion_cache_path(const std::string& package, const std::string& link_key);

// A fresh 250 x 250 target decoded from `bytes`; empty (and the reason logged) when the bytes
// are no picture or a picture over kMaxPromotionPixels.
std::shared_ptr<Texture> decode_promotion_picture(std::span<const std::uint8_t> bytes);

// Shows `texture` on the object's raw image, if it has one: the element is enabled and
// takes the texture.
void show_promotion_picture(SceneObject& object, std::shared_ptr<const Texture> texture);

// Disables the object's raw image, if it has one.
void hide_promotion_picture(SceneObject& object);

// One picture to put on a house ad: from its cache file when there is one, otherwise
// downloaded from `link`, shown and then cached. A cache file that does not decode is
// deleted (logged), so the next caching walk downloads it again.
struct PictureLoad {
  std::string package;      // names the cache file
  std::string link;         // where the picture is downloaded from when it is not cached
  std::string link_key;     // "#icon" or "%fulladd"
  Ref<SceneObject> target;  // the object whose raw image shows it
  // Called with true once the picture is on the target, with false when it could not be had
  // ("icon not find" is logged for a download error).
  std::function<void(bool shown)> done;
};

// The routine that carries out one PictureLoad; start it on the house ad's component, so it
// ends with that component's object.
Routine load_promotion_picture(PictureLoad load);

}  // namespace fps
