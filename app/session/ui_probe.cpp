/*
 * Turns the live UI into text lines and tap positions for scripts. Both listings walk the same
 * elements of the current world, and the one with rectangles then appends immediate-mode records
 * and ads. Rectangles are printed in pixels from the bottom left, but elements and ads start in
 * canvas units and immediate-mode records in pixels from the top.
 */
#include "app/session/ui_probe.h"

#include <cmath>

#include "render/ad_layout.h"
#include "runtime/ui_system.h"
#include "runtime/ui_tree.h"
#include "runtime/world.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {

std::vector<std::string> describe_live_ui() {
  std::vector<std::string> lines;
  for (const UiElement& element : ui_elements(current_world())) lines.push_back(describe_ui_element(element));
  return lines;
}

namespace {

std::string pixel_line(const std::string& kind, const std::string& name, UiRect r) {
  // lround takes halves away from zero, so 10.5 prints as 11. Position and size are rounded
  // separately.
  return "ui: " + kind + " " + name + " " + std::to_string(std::lround(r.x)) + " " + std::to_string(std::lround(r.y)) +
         " " + std::to_string(std::lround(r.width)) + " " + std::to_string(std::lround(r.height));
}

std::string rect_line(const std::string& kind, const std::string& name, UiRect canvas) {
  return pixel_line(kind, name, current_ui().canvas_to_pixels(canvas));
}

}  // namespace

std::vector<std::string> describe_live_ui_rects() {
  std::vector<std::string> lines;
  for (const UiElement& element : ui_elements(current_world())) {
    lines.push_back(rect_line(ui_kind_name(element.kind), element.name, element.rect));
  }
  // What the immediate-mode pass drew last frame, measured from the top (its rectangles are).
  const UiSystem& ui = current_ui();
  for (const GuiRecord& record : ui.gui_drawn()) {
    const UiRect r = record.pixels_from_top_left;
    // On a screen 720 pixels high, a record at y 100 with height 50 gets its bottom edge at 720 -
    // 100 - 50 = 570.
    const UiRect from_bottom{r.x, static_cast<float>(ui.screen_height()) - r.y - r.height, r.width, r.height};
    lines.push_back(pixel_line(record.kind == GuiRecord::Kind::Button ? "button" : "text", record.text, from_bottom));
  }
  // What the ad networks put over the game, where the window draws it (render/ad_overlay.h).
  SimAdExchange& exchange = ad_exchange();
  for (const BannerAd& banner : exchange.banners()) {
    if (!banner.visible) continue;
    lines.push_back(rect_line("banner", std::string(network_key(banner.network)) + "-" + banner.position,
                              render::banner_rect(banner)));
  }
  // back() is undefined on an empty container, hence the check.
  if (!exchange.screen().empty()) {
    lines.push_back(
        rect_line("adcard", std::string(network_key(exchange.screen().back().network)), render::ad_card_rect()));
  }
  return lines;
}

std::optional<ScreenPoint> live_button_centre(const std::string& name) {
  return button_centre(current_world(), current_ui(), name);
}

}  // namespace fps::app
