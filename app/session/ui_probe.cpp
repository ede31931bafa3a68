#include "app/session/ui_probe.h"

#include "runtime/ui_system.h"
#include "runtime/ui_tree.h"
#include "runtime/world.h"

namespace fps::app {

std::vector<std::string> describe_live_ui() {
  std::vector<std::string> lines;
  for (const UiElement& element : ui_elements(current_world())) lines.push_back(describe_ui_element(element));
  return lines;
}

std::optional<ScreenPoint> live_button_centre(const std::string& name) {
  return button_centre(current_world(), current_ui(), name);
}

}  // namespace fps::app
