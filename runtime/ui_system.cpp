/*
 * Maps points between pixels and the reference canvas and keeps two per-frame lists: the taps no
 * button took and the immediate-mode records. begin_frame() empties both, then route_taps() and
 * the gui calls append to them, so it has to run before either in a frame.
 */
#include "runtime/ui_system.h"

#include <algorithm>

#include "runtime/ui_tree.h"
#include "runtime/world.h"

namespace fps {

// At least 1, because to_reference() divides by both.
UiSystem::UiSystem(int screen_width, int screen_height)
    : width_(std::max(1, screen_width)), height_(std::max(1, screen_height)) {}

Vec2 UiSystem::to_reference(ScreenPoint pixels) const {
  return {pixels.x * kReferenceWidth / static_cast<float>(width_),
          pixels.y * kReferenceHeight / static_cast<float>(height_)};
}

ScreenPoint UiSystem::to_pixels(Vec2 reference) const {
  return {reference.x * static_cast<float>(width_) / kReferenceWidth,
          reference.y * static_cast<float>(height_) / kReferenceHeight};
}

void UiSystem::begin_frame() {
  taps_past_ui_.clear();
  gui_drawn_.clear();
}

void UiSystem::route_taps(const std::vector<ScreenPoint>& taps) {
  for (ScreenPoint tap : taps) {
    Ref<Button> button = button_at(current_world(), to_reference(tap));
    if (Button* hit = button.get()) {
      hit->press();  // a blocked button does nothing, but the tap stops here all the same
    } else {
      taps_past_ui_.push_back(tap);
    }
  }
}

bool UiSystem::gui_button(UiRect pixels_from_top_left, const std::string& label,
                          const std::vector<ScreenPoint>& taps) {
  bool pressed = std::any_of(taps.begin(), taps.end(), [&](ScreenPoint tap) {
    // Taps count y from the bottom and the rectangle from the top: on a screen 600 high, a tap at
    // y 580 is tested at 20.
    return pixels_from_top_left.contains({tap.x, static_cast<float>(height_) - tap.y});
  });
  gui_drawn_.push_back({GuiRecord::Kind::Button, pixels_from_top_left, label, pressed});
  return pressed;
}

void UiSystem::gui_label(UiRect pixels_from_top_left, const std::string& text) {
  gui_drawn_.push_back({GuiRecord::Kind::Label, pixels_from_top_left, text, false});
}

}  // namespace fps
