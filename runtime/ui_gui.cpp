// Immediate-mode buttons and labels of on_gui.

#include "platform/ui.h"

namespace fps {

bool gui_button(UiRect, const std::string&) { return false; }
void gui_label(UiRect, const std::string&) {}
int screen_width() { return 1280; }
int screen_height() { return 720; }

}  // namespace fps
