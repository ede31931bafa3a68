#include "promo/promotion_picture.h"

#include <cstdint>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/web.h"

namespace fps {

std::string promotion_cache_path(const std::string& package, const std::string& link_key) {
  if (package.empty()) return {};
  // The link key is part of the name, so one package can have a separate file for each key.
  return files().persistent_data_path() + "/" + package + link_key + ".png";
}

std::shared_ptr<Texture> decode_promotion_picture(std::span<const std::uint8_t> bytes) {
  auto texture = std::make_shared<Texture>();
  texture->width = kPromotionTextureSize;
  texture->height = kPromotionTextureSize;
  texture->rgba.assign(static_cast<std::size_t>(kPromotionTextureSize) * kPromotionTextureSize * 4, 0);
  Status decoded = load_image(*texture, bytes, kMaxPromotionPixels);
  if (!decoded) {
    log("icon not decoded: " + decoded.error());
    return nullptr;
  }
  return texture;
}

void show_promotion_picture(SceneObject& object, std::shared_ptr<const Texture> texture) {
  if (Ref<RawImage> image = object.get_component<RawImage>()) {
    image->set_enabled(true);
    image->texture = std::move(texture);
  }
}

void hide_promotion_picture(SceneObject& object) {
  if (Ref<RawImage> image = object.get_component<RawImage>()) image->set_enabled(false);
}

namespace {

// Shows the picture on the target, when the target is still there.
bool put_on_target(const PictureLoad& load, std::shared_ptr<Texture> texture) {
  if (!texture) return false;
  // A target that has gone still yields true: the result tells whether the bytes decoded, so a
  // finished download is cached even when nobody is left to show it.
  if (SceneObject* target = load.target.get()) show_promotion_picture(*target, std::move(texture));
  return true;
}

}  // namespace

Routine load_promotion_picture(PictureLoad load) {
  const std::string path = promotion_cache_path(load.package, load.link_key);
  // A cache file that exists is complete: files are written whole or not at all.
  if (!path.empty() && files().exists(path)) {
    Result<Bytes> cached = files().read_all_bytes(path);
    if (cached) {
      const bool shown = put_on_target(load, decode_promotion_picture(cached.value()));
      if (!shown) {
        // Cached as served (a captive portal's page, say): kept, it would stand in for the
        // picture for good.
        Status deleted = files().delete_file(path);
        log(deleted ? "Promotion image removed from the cache, to be fetched again: " + path
                    : "Promotion image could not be removed from the cache: " + deleted.error());
      }
      if (load.done) load.done(shown);
      co_return;
    }
    log("Promotion image could not be read: " + cached.error());  // then fetched afresh
  }
  std::shared_ptr<WebRequest> request = web().get(load.link);
  co_await wait_for(request);
  if (!request->error().empty()) {
    log("icon not find");
    if (load.done) load.done(false);
    co_return;
  }
  const bool shown = put_on_target(load, decode_promotion_picture(request->bytes()));
  // Bytes that are no picture are not cached: a cache file is never refreshed.
  if (shown && !path.empty()) {
    Status written = files().write_all_bytes(path, request->bytes());
    if (!written) log("Promotion image could not be cached: " + written.error());
  }
  if (load.done) load.done(shown);
}

}  // namespace fps
