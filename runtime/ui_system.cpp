/*
 * Converts between screen pixels, canvas units and the reference space, and sorts each frame's
 * taps. The constructor fixes size, insets and scale, and the conversions are plain arithmetic on
 * them. In a frame, begin_frame() clears both lists, route_taps() keeps the taps that hit no
 * button, and the immediate-mode calls append records that last until the next begin_frame().
 */
#include "runtime/ui_system.h"

#include <algorithm>

#include "runtime/runtime.h"
#include "runtime/ui_tree.h"
#include "runtime/world.h"

namespace fps {

namespace {

// Insets of one axis, reduced so that at least a pixel stays between them.
void fit_insets(int& low, int& high, int length) {
  // The low inset is served first and the high one gets what is left: 800 and 600 on a length of
  // 1000 become 800 and 199. Negative insets become 0. `length` must be at least 1, which the
  // constructor ensures.
  low = std::clamp(low, 0, length - 1);
  high = std::clamp(high, 0, length - 1 - low);
}

}  // namespace

UiSystem::UiSystem(int screen_width, int screen_height, SafeArea safe_area)
    : width_(std::max(1, screen_width)), height_(std::max(1, screen_height)), safe_(safe_area) {
  fit_insets(safe_.left, safe_.right, width_);
  fit_insets(safe_.bottom, safe_.top, height_);
  // The smaller ratio wins: 2340 x 1080 gives min(1.83, 1.5) = 1.5, hence a canvas of 1560 x 720
  // units.
  scale_ = std::min(static_cast<float>(width_) / kReferenceWidth, static_cast<float>(height_) / kReferenceHeight);
}

UiRect UiSystem::canvas_rect() const {
  return {0, 0, static_cast<float>(width_) / scale_, static_cast<float>(height_) / scale_};
}

UiRect UiSystem::safe_rect() const {
  // Canvas y counts from the bottom, so the rectangle starts at the bottom inset.
  return {static_cast<float>(safe_.left) / scale_, static_cast<float>(safe_.bottom) / scale_,
          static_cast<float>(width_ - safe_.left - safe_.right) / scale_,
          static_cast<float>(height_ - safe_.top - safe_.bottom) / scale_};
}

Vec2 UiSystem::to_canvas(ScreenPoint pixels) const { return {pixels.x / scale_, pixels.y / scale_}; }

ScreenPoint UiSystem::canvas_to_pixels(Vec2 canvas) const { return {canvas.x * scale_, canvas.y * scale_}; }

UiRect UiSystem::canvas_to_pixels(UiRect canvas) const {
  return {canvas.x * scale_, canvas.y * scale_, canvas.width * scale_, canvas.height * scale_};
}

UiRect current_canvas_rect() {
  if (Runtime::current() == nullptr) return {0, 0, kReferenceWidth, kReferenceHeight};
  return current_ui().canvas_rect();
}

UiRect current_safe_rect() {
  if (Runtime::current() == nullptr) return {0, 0, kReferenceWidth, kReferenceHeight};
  return current_ui().safe_rect();
}

Vec2 UiSystem::to_reference(ScreenPoint pixels) const {
  // Each axis has its own factor, unlike to_canvas(): on 2340 x 1080 the centre (1170, 540)
  // becomes (640, 360).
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
    Ref<Button> button = button_at(current_world(), to_canvas(tap));
    if (Button* hit = button.get()) {
      hit->press();  // a blocked button does nothing, but the tap stops here all the same
    } else {
      taps_past_ui_.push_back(tap);
    }
  }
}

bool UiSystem::gui_button(UiRect pixels_from_top_left, const std::string& label, const std::vector<ScreenPoint>& taps) {
  bool pressed = std::any_of(taps.begin(), taps.end(), [&](ScreenPoint tap) {
    // Flips y to count from the top: on a screen 720 high, a tap at y = 700 lies 20 below the top
    // edge.
    return pixels_from_top_left.contains({tap.x, static_cast<float>(height_) - tap.y});
  });
  // Recorded whether pressed or not, so the list shows every button drawn.
  gui_drawn_.push_back({GuiRecord::Kind::Button, pixels_from_top_left, label, pressed});
  return pressed;
}

void UiSystem::gui_label(UiRect pixels_from_top_left, const std::string& text) {
  gui_drawn_.push_back({GuiRecord::Kind::Label, pixels_from_top_left, text, false});
}

}  // namespace fps
