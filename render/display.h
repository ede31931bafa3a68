#pragma once
// Whether there is a display to open a window on, asked of the environment alone: the
// session decides with it whether to load the window backend at all.

namespace fps::render {

// Whether the environment names a display at all (DISPLAY or WAYLAND_DISPLAY set).
bool display_named();

}  // namespace fps::render
