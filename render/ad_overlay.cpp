/*
 * Paints the simulated ads in window pixels and turns clicks and close requests into calls on the
 * exchange. The overlay stores no ad state of its own: drawing, clicking and closing read the
 * exchange's screen stack anew, and its last element is the top ad. Drawing scales the rectangles
 * of the ad layout to pixels, while clicks are tested against the same rectangles unscaled. The
 * real_time passed in must run on the same clock as shown_at, since the countdown is their
 * difference.
 */
#include "render/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "render/ui_painter.h"
#include "runtime/ui_system.h"
#include "sim/ads/ad_exchange.h"

namespace fps::render {
namespace {

constexpr Color kShade{0, 0, 0, 0.6f};
constexpr Color kCard{0.96f, 0.95f, 0.9f, 1};
constexpr Color kCardBand{0.98f, 0.55f, 0.1f, 1};
constexpr Color kInk{0.1f, 0.1f, 0.12f, 1};
constexpr Color kClose{0.15f, 0.15f, 0.18f, 0.95f};
constexpr Color kBanner{0.98f, 0.85f, 0.2f, 0.95f};
constexpr Color kRectangle{0.3f, 0.75f, 0.95f, 0.95f};
constexpr Color kWhite{1, 1, 1, 1};

std::string format_name(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return "Interstitial";
    case AdKind::RewardedVideo: return "Rewarded video";
    case AdKind::Banner: return "Banner";
    case AdKind::Native: return "Native";
  }
  return "Ad";
}

// Both the drawn countdown and the close decision use this length, so "Reward earned" appears
// exactly when closing starts to count as watched.
double countdown_length(SimAdExchange& exchange, AdNetwork network) {
  const double duration = exchange.network_settings(network).ad_duration;
  return duration > 0 ? duration : kRewardCountdown;
}

}  // namespace

bool AdOverlay::covering(const SimAdExchange& exchange) { return exchange.covers_app(); }

bool AdOverlay::close_top(SimAdExchange& exchange, double real_time) {
  const std::vector<ScreenAd> screen = exchange.screen();
  if (screen.empty()) return false;
  const ScreenAd& top = screen.back();
  // Other kinds count as watched at once. A rewarded video of duration 0 shown at 10 s is skipped
  // if closed at 14.9 s and watched from 15 s.
  const bool watched =
      top.kind != AdKind::RewardedVideo || real_time - top.shown_at >= countdown_length(exchange, top.network);
  return exchange.close_top(watched);
}

void AdOverlay::draw(SimAdExchange& exchange, double real_time, int width, int height) {
  const ScreenScale scale = canvas_scale(current_ui(), width, height);
  const int label_size = static_cast<int>(std::lround(26 * scale.y));
  for (const BannerAd& banner : exchange.banners()) {
    if (!banner.visible) continue;
    const UiRect r = scale.apply(banner_rect(banner));
    // Told apart by height: style "320x50" gives 100 canvas units, a banner; "300x250" gives 500,
    // a rectangle. The limit is scaled because r is already in pixels.
    const bool rectangle = r.height > 250 * scale.y;
    painter_->rect(r, rectangle ? kRectangle : kBanner);
    painter_->outline(r, kInk, 2);
    draw_text(*painter_, *texts_, std::string(network_key(banner.network)) + (rectangle ? " rectangle" : " banner"), r,
              label_size, kInk, 0);
  }
  // Banners are painted before this point, so the shade and the card cover them.
  const std::vector<ScreenAd> screen = exchange.screen();
  if (screen.empty()) return;
  const ScreenAd& top = screen.back();
  painter_->rect({0, 0, static_cast<float>(width), static_cast<float>(height)}, kShade);
  const UiRect card = scale.apply(ad_card_rect());
  painter_->rect(card, kCard);
  // y grows upward, so the band fills the card's top 110 units.
  painter_->rect({card.x, card.y + card.height - 110 * scale.y, card.width, 110 * scale.y}, kCardBand);
  draw_text(*painter_, *texts_, network_key(top.network),
            {card.x, card.y + card.height - 110 * scale.y, card.width, 110 * scale.y},
            static_cast<int>(std::lround(56 * scale.y)), kWhite, 0);
  draw_text(*painter_, *texts_, format_name(top.kind), {card.x, card.y + 300 * scale.y, card.width, 100 * scale.y},
            static_cast<int>(std::lround(48 * scale.y)), kInk, 0);
  draw_text(*painter_, *texts_, "placement " + top.placement_id,
            {card.x, card.y + 220 * scale.y, card.width, 60 * scale.y}, label_size, kInk, 0);
  if (top.kind == AdKind::RewardedVideo) {
    const double left = countdown_length(exchange, top.network) - (real_time - top.shown_at);
    // Rounded up: 0.3 s left still reads 1 s, and at exactly 0 the text changes.
    const std::string line =
        left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s" : "Reward earned";
    draw_text(*painter_, *texts_, line, {card.x, card.y + 120 * scale.y, card.width, 80 * scale.y},
              static_cast<int>(std::lround(40 * scale.y)), kInk, 0);
  }
  const UiRect close = scale.apply(ad_close_rect());
  painter_->rect(close, kClose);
  draw_text(*painter_, *texts_, "X", close, static_cast<int>(std::lround(40 * scale.y)), kWhite, 0);
}

bool AdOverlay::click(SimAdExchange& exchange, double real_time, Vec2 point) {
  const std::vector<ScreenAd> screen = exchange.screen();
  if (screen.empty()) return false;
  // Tested before the card, because the button lies inside it (x 1060 to 1130 within 140 to 1140).
  if (ad_close_rect().contains(point)) {
    close_top(exchange, real_time);
  } else if (ad_card_rect().contains(point)) {
    exchange.click_top();
  }
  // Clicks on the shade outside the card are taken too, so they don't reach the game.
  return true;
}

}  // namespace fps::render
