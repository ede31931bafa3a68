#pragma once
// The desktop window: an SDL2 window with an OpenGL 3.3 core context (through libepoxy),
// vsync on. Opening it is the only place the game touches a display; without one (no
// DISPLAY or WAYLAND_DISPLAY, or SDL cannot open a video device) open() explains why and
// the game runs headless instead.

#include <memory>
#include <string>

#include "platform/result.h"

struct SDL_Window;

namespace fps::render {

struct WindowSettings {
  int width = 1280;  // pixels of the window at start; it is resizable
  int height = 720;
  bool fullscreen = false;  // desktop-sized borderless fullscreen
  std::string title = "fps-game";
};

// Whether the environment names a display at all (DISPLAY or WAYLAND_DISPLAY set).
bool display_named();

class GlWindow {
 public:
  static Result<std::unique_ptr<GlWindow>> open(const WindowSettings& settings);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  // The drawable size in pixels (differs from the window size on high-density screens).
  int width() const;
  int height() const;
  void swap();
  // Pointer capture: hidden, and mouse motion reported as relative movement.
  void set_pointer_captured(bool captured);
  bool pointer_captured() const { return captured_; }
  SDL_Window* sdl() const { return window_; }

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool captured_ = false;
};

}  // namespace fps::render
