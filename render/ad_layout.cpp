#include "render/ad_layout.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "runtime/ui_system.h"
#include "sim/ads/ad_exchange.h"

namespace fps::render {
namespace {

// The banner's size from its style: "WxH" (AdMob), "rectangle..." or "height N".
Vec2 banner_size(const std::string& style) {
  int w = 0, h = 0;
  if (std::sscanf(style.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
    return {std::min(2.0f * static_cast<float>(w), 1280.0f), std::min(2.0f * static_cast<float>(h), 600.0f)};
  }
  if (style.find("rect") != std::string::npos) return {600, 500};
  if (std::sscanf(style.c_str(), "height %d", &h) == 1 && h > 0) return {640, 2.0f * static_cast<float>(h)};
  return {640, 100};
}

}  // namespace

UiRect banner_rect(const BannerAd& banner) {
  const Vec2 size = banner_size(banner.style);
  const UiRect safe = current_safe_rect();
  const std::string& p = banner.position;
  float x = safe.x + (safe.width - size.x) / 2;
  float y = safe.y;
  if (p.find("top") != std::string::npos) y = safe.y + safe.height - size.y;
  if (p == "center" || p == "centre") y = safe.y + (safe.height - size.y) / 2;
  if (p.find("left") != std::string::npos) x = safe.x;
  if (p.find("right") != std::string::npos) x = safe.x + safe.width - size.x;
  return {x, y, size.x, size.y};
}

namespace {

// The card's corner from the screen's middle, so it stays whole on any screen shape.
Vec2 card_origin() {
  const UiRect canvas = current_canvas_rect();
  return {canvas.x + (canvas.width - kReferenceWidth) / 2, canvas.y + (canvas.height - kReferenceHeight) / 2};
}

}  // namespace

UiRect ad_card_rect() {
  const Vec2 o = card_origin();
  return {o.x + 140, o.y + 60, 1000, 600};
}

UiRect ad_close_rect() {
  const Vec2 o = card_origin();
  return {o.x + 1060, o.y + 580, 70, 70};
}

UiRect fps_counter_rect() {
  // Along the top edge between the top banner (640 units wide, centred) and the corner
  // buttons (the level's Pause, the arcade's Menu on the other side).
  const UiRect safe = current_safe_rect();
  return {safe.x + safe.width - 310, safe.y + safe.height - 40, 140, 32};
}

}  // namespace fps::render
