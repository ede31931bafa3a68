#pragma once
// The commands every session script knows (wait, frames, tap, back, connectivity, dump-ui,
// quit, for the first-person player move, turn, aim-at, fire, tap-object, the window's
// screenshot, click and key, and the fingers' touch-down, touch-move, touch-up).
// Features that bring their own commands add them to this table.

#include "app/session/script.h"

namespace fps::app {

CommandTable standard_commands();

}  // namespace fps::app
