// The retained widgets of platform/ui.h: layout, fill and button presses.

#include <algorithm>
#include <utility>

#include "platform/log.h"
#include "platform/ui.h"

namespace fps {

UiRect RectTransform::screen_rect() const { return UiRect{0, 0, kReferenceWidth, kReferenceHeight}; }

void Image::set_fill_amount(float fill) { fill_amount_ = std::clamp(fill, 0.0f, 1.0f); }

void Button::add_listener(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }

void Button::remove_all_listeners() { handlers_.clear(); }

bool Button::press() {
  if (!interactable || !is_active_and_enabled()) return false;
  log("ui: pressed " + object().name);
  auto handlers = handlers_;
  for (auto& handler : handlers) {
    if (handler) handler();
  }
  return true;
}

}  // namespace fps
