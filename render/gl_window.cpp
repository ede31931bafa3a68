/*
 * Owns the SDL video subsystem, the window and its OpenGL context as one object. open() acquires
 * them in that order and the destructor releases them in reverse. A failure halfway returns an
 * error, and the partly filled window object cleans up what was acquired so far.
 */
#include "render/gl_window.h"

#include <cstdlib>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace fps::render {

// A variable that is set but empty counts as no display.
bool display_named() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

Result<std::unique_ptr<GlWindow>> GlWindow::open(const WindowSettings& settings) {
  if (!display_named()) return Error{"no display (DISPLAY and WAYLAND_DISPLAY are not set)"};
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Error{std::string("cannot open the video device: ") + SDL_GetError()};
  // Created only after the video subsystem has started, as the destructor always shuts that down.
  // From here an early return releases everything through it.
  std::unique_ptr<GlWindow> window(new GlWindow());
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     settings.width, settings.height, flags);
  if (window->window_ == nullptr) return Error{std::string("cannot open a window: ") + SDL_GetError()};
  window->context_ = SDL_GL_CreateContext(window->window_);
  if (window->context_ == nullptr) return Error{std::string("cannot make an OpenGL 3.3 context: ") + SDL_GetError()};
  SDL_GL_SetSwapInterval(1);  // vsync; a driver that refuses keeps its own setting
  return window;
}

GlWindow::~GlWindow() {
  if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int GlWindow::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // At least 1, so a caller can divide by the size even while the drawable has no area.
  return w > 0 ? w : 1;
}

int GlWindow::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h > 0 ? h : 1;
}

void GlWindow::swap() { SDL_GL_SwapWindow(window_); }

void GlWindow::set_pointer_captured(bool captured) {
  // captured_ holds the last requested state, so asking for it every frame reaches SDL only on a
  // change.
  if (captured == captured_) return;
  captured_ = captured;
  SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
}

}  // namespace fps::render
