// The retained widgets of platform/ui.h: layout, fill and button presses.

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log.h"
#include "platform/ui.h"
#include "runtime/ui_system.h"
#include "runtime/ui_tree.h"

namespace fps {

UiRect RectTransform::screen_rect() const {
  SceneObject* parent = object().parent().get();
  return parent != nullptr ? rect_in(ui_rect_of(*parent), ui_content_rect_of(*parent))
                           : rect_in(current_canvas_rect(), current_safe_rect());
}

UiRect RectTransform::rect_in(const UiRect& parent, const UiRect& parent_content) const {
  const SceneObject& self = object();
  if (self.get_component<Canvas>()) return current_canvas_rect();
  const Transform& t = self.transform;
  if (over_screen || stretch) {
    // The local position still moves it: pages slide in over the screen.
    UiRect over = over_screen ? current_canvas_rect() : parent;
    over.x += t.local_position.x;
    over.y += t.local_position.y;
    return over;
  }
  float centre_x = parent_content.x + anchor.x * parent_content.width + t.local_position.x;
  float centre_y = parent_content.y + anchor.y * parent_content.height + t.local_position.y;
  // A negative scale mirrors the widget; its rectangle stays the same place on screen.
  float width = std::abs(size.x * t.local_scale.x);
  float height = std::abs(size.y * t.local_scale.y);
  return UiRect{centre_x - width / 2, centre_y - height / 2, width, height};
}

void Image::set_fill_amount(float fill) {
  // NaN would compare false both ways and slip through a clamp: it counts as empty.
  fill_amount_ = std::isnan(fill) ? 0.0f : std::clamp(fill, 0.0f, 1.0f);
}

void Button::add_listener(std::function<void()> handler) {
  if (handler) handlers_.push_back(std::move(handler));
}

void Button::remove_all_listeners() { handlers_.clear(); }

bool Button::press() {
  // Marked for destruction, it is gone for taps already: a second tap of the frame must not
  // buy twice.
  if (!interactable || !is_active_and_enabled() || object().destroy_pending()) return false;
  log("ui: pressed " + object().name);
  // A handler may add or remove listeners, or destroy the button: run the ones there were.
  auto handlers = handlers_;
  for (auto& handler : handlers) handler();
  return true;
}

}  // namespace fps
