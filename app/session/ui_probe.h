#pragma once
// What scripted sessions read of the UI: the live elements (for dump-ui) and where a live
// button sits on screen (for tap).

#include <optional>
#include <string>
#include <vector>

#include "platform/input.h"

namespace fps::app {

// One line per live UI element, bottom first (the order they are drawn in):
// "ui: <kind> <name>", with " interactable" or " blocked" for buttons and the text in
// double quotes for texts.
std::vector<std::string> describe_live_ui();
// The same elements with their rectangles in screen pixels from the bottom left, rounded:
// "ui: <kind> <name> <x> <y> <w> <h>". After them what the ad networks put over the game:
// "ui: banner <keyword>-<position> ..." for each banner on screen (the medium rectangle
// too) and "ui: adcard <keyword> ..." for the full-screen ad on top.
std::vector<std::string> describe_live_ui_rects();

// The centre, in screen pixels from the bottom left, of the live button named `name` (the
// topmost one when several share it); nothing when no live button has that name.
std::optional<ScreenPoint> live_button_centre(const std::string& name);

}  // namespace fps::app
