#include "app/session/ui_probe.h"

#include <cmath>

#include "runtime/ui_system.h"
#include "runtime/ui_tree.h"
#include "runtime/world.h"

namespace fps::app {

std::vector<std::string> describe_live_ui() {
  std::vector<std::string> lines;
  for (const UiElement& element : ui_elements(current_world())) lines.push_back(describe_ui_element(element));
  return lines;
}

std::vector<std::string> describe_live_ui_rects() {
  const UiSystem& ui = current_ui();
  std::vector<std::string> lines;
  for (const UiElement& element : ui_elements(current_world())) {
    const UiRect r = ui.canvas_to_pixels(element.rect);
    lines.push_back(std::string("ui: ") + ui_kind_name(element.kind) + " " + element.name + " " +
                    std::to_string(std::lround(r.x)) + " " + std::to_string(std::lround(r.y)) + " " +
                    std::to_string(std::lround(r.width)) + " " + std::to_string(std::lround(r.height)));
  }
  return lines;
}

std::optional<ScreenPoint> live_button_centre(const std::string& name) {
  return button_centre(current_world(), current_ui(), name);
}

}  // namespace fps::app
