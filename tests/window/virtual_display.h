#pragma once
// A virtual X display for window tests: Xvfb on a display number it picks itself, and
// fps-game run on it with mesa's software renderer. Tests skip (with the reason) where
// Xvfb is not installed.

#include <string>
#include <vector>

#include <sys/types.h>

namespace fps::window_test {

class VirtualDisplay {
 public:
  // Starts Xvfb (1280 x 720 x 24); ok() false with why() when it could not.
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return !name_.empty(); }
  const std::string& why() const { return why_; }
  const std::string& name() const { return name_; }  // ":N"

 private:
  pid_t pid_ = -1;
  std::string name_;
  std::string why_;
};

struct ProcessResult {
  int exit_code = -1;
  std::string stderr_text;
};

// Runs build/bin/fps-game with `args`. `display` empty: DISPLAY and WAYLAND_DISPLAY are
// removed from its environment; otherwise DISPLAY is set to it, with the software renderer
// and the dummy audio driver. `environment` ("NAME=value" entries) is set last and wins over
// all of that (SDL_AUDIODRIVER=disk in place of the dummy driver, say); mesa's GL version
// overrides are taken from there only, never from the test's own environment.
ProcessResult run_game(const std::vector<std::string>& args, const std::string& display,
                       const std::vector<std::string>& environment = {});

// The folder the tests keep their screenshots in (inside the build folder).
std::string screenshot_folder();

}  // namespace fps::window_test
