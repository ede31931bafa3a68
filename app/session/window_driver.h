#pragma once
// The desktop window as a session's frame driver (render/window_frontend.h does the work, in
// the window backend module: app/session/window_backend.h).

#include <memory>
#include <string>

#include "app/session/frame_driver.h"
#include "platform/result.h"

namespace fps::app {

struct WindowChoice {
  bool fullscreen = false;
  bool show_fps = false;
  std::string sounds_folder;  // the clips' files: <streaming assets>/sounds
  int width = 1280;           // pixels
  int height = 720;
};

// Whether the environment names a display (DISPLAY or WAYLAND_DISPLAY) to open a window on.
bool display_present();

// Opens the window through the window backend module (libfps_window.so beside the
// executable, loaded on the first call); an error explains why there is none (the module
// does not load, no display, no video device, no OpenGL 3.3), and the game runs headless.
Result<std::unique_ptr<FrameDriver>> open_window_driver(const WindowChoice& choice);

}  // namespace fps::app
