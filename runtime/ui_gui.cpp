// The free functions of platform/ui.h: they reach the running runtime's UI system.

#include "platform/ui.h"
#include "platform/input.h"
#include "runtime/runtime.h"
#include "runtime/ui_system.h"

namespace fps {

UiSystem& current_ui() {
  // Looked up on each call, so the free functions follow whichever runtime is current.
  Runtime* runtime = Runtime::current();
  FPS_ASSERT(runtime != nullptr, "no runtime is running");
  return runtime->ui();
}

bool gui_button(UiRect pixels_from_top_left, const std::string& label) {
  // The taps count from the bottom left and the rectangle from the top left; UiSystem flips the
  // taps before comparing.
  return current_ui().gui_button(pixels_from_top_left, label, input().taps());
}

void gui_label(UiRect pixels_from_top_left, const std::string& text) {
  current_ui().gui_label(pixels_from_top_left, text);
}

int screen_width() { return current_ui().screen_width(); }
int screen_height() { return current_ui().screen_height(); }

UiRect screen_safe_rect() {
  const UiSystem& ui = current_ui();
  const SafeArea& safe = ui.safe_area();
  // Here y is the top inset, as this rectangle counts from the top. A 1280 x 720 screen with
  // insets left 100 and top 20 gives {100, 20, 1180, 700}.
  return {static_cast<float>(safe.left), static_cast<float>(safe.top),
          static_cast<float>(ui.screen_width() - safe.left - safe.right),
          static_cast<float>(ui.screen_height() - safe.top - safe.bottom)};
}
Vec2 screen_to_canvas(ScreenPoint pixels) { return current_ui().to_canvas(pixels); }

}  // namespace fps
