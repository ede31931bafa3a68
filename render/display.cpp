/*
 * Treats a variable set to an empty string as unset; either one non-empty is enough.
 */
#include "render/display.h"

#include <cstdlib>

namespace fps::render {

bool display_named() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

}  // namespace fps::render
