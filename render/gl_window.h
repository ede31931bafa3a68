#pragma once
// The window: an SDL2 window with an OpenGL ES 3.0 context, the one a phone has (through
// libepoxy), vsync on. A desktop whose driver makes no ES context gets the OpenGL 3.3 core
// profile instead, which runs the same shaders (see gl_program.h). Opening it is the only place the game touches a
// display; without one (no DISPLAY or WAYLAND_DISPLAY, or SDL cannot open a video device) open() explains why and the
// game runs headless instead.

#include <memory>
#include <string>

#include "platform/result.h"
#include "render/display.h"

struct SDL_Window;

namespace fps::render {

struct WindowSettings {
  int width = 1280;  // pixels of the window at start; it is resizable
  int height = 720;
  bool fullscreen = false;  // desktop-sized borderless fullscreen
  std::string title = "fps-game";
};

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
  // The context's GL_VERSION string ("OpenGL ES 3.2 Mesa ...", "3.3 (Core Profile) Mesa ...").
  const std::string& gl_version() const { return gl_version_; }

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  std::string gl_version_;
  bool captured_ = false;
};

}  // namespace fps::render
