#include "adapters/banners.h"

#include "platform/ads/startapp.h"
#include "platform/input.h"
#include "platform/scenes.h"
#include "platform/ui.h"

namespace fps {

void Banners::on_started() {
  startapp::add_banner(startapp::BannerType::Standard, startapp::BannerPosition::Bottom);
  startapp::add_banner(startapp::BannerType::ThreeD, startapp::BannerPosition::Top);
}

void Banners::on_gui() {
  // The middle fifth of the screen across its whole width, kept inside the safe area so a
  // notch covers none of it (the whole screen on a phone without one).
  const UiRect safe = screen_safe_rect();
  const int width = static_cast<int>(safe.width);
  const int height = static_cast<int>(safe.height);
  const int fifth = height / 5;  // integer division, as the layout is in whole pixels
  // Portrait is a screen taller than wide.
  back_font_size = (height > width ? width : height) / 12;
  const UiRect back{safe.x, safe.y + static_cast<float>(2 * fifth), static_cast<float>(width),
                    static_cast<float>(fifth)};
  const bool pressed = gui_button(back, "Back");
  if (pressed || input().back_key_released()) go_back();
}

void Banners::go_back() {
  startapp::remove_banner(startapp::BannerPosition::Top);
  startapp::remove_banner(startapp::BannerPosition::Bottom);
  load_scene(0);
}

}  // namespace fps
