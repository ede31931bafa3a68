#include "render/gl_window.h"

#include <cstdlib>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

namespace fps::render {

namespace {

// A context the window may run on, in the order they are tried.
struct ContextKind {
  int profile;  // SDL_GLprofile
  int major;
  int minor;
  const char* name;
};
constexpr ContextKind kEs30{SDL_GL_CONTEXT_PROFILE_ES, 3, 0, "OpenGL ES 3.0"};
constexpr ContextKind kCore33{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, "OpenGL 3.3 core"};

// Whether the current context is of the kind asked for: its API and at least its version.
// `version` gets the context's GL_VERSION string.
bool made_as_asked(const ContextKind& kind, std::string& version) {
  const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  version = text != nullptr ? text : "";
  const bool es = !epoxy_is_desktop_gl();
  return es == (kind.profile == SDL_GL_CONTEXT_PROFILE_ES) && epoxy_gl_version() >= kind.major * 10 + kind.minor;
}

}  // namespace

Result<std::unique_ptr<GlWindow>> GlWindow::open(const WindowSettings& settings) {
  if (!display_named()) return Error{"no display (DISPLAY and WAYLAND_DISPLAY are not set)"};
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  std::string failures;
  for (const ContextKind& kind : {kEs30, kCore33}) {
    // SDL picks the GL library (GLX or EGL) and the window's visual from these when the
    // window is made: a second try starts again from a fresh video subsystem (the window's
    // destructor lets go of the one it was made in).
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
      return Error{std::string("cannot open the video device: ") + SDL_GetError()};
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<GlWindow> window(new GlWindow());  // from here on it owns the subsystem
    window->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       settings.width, settings.height, flags);
    if (window->window_ == nullptr) return Error{std::string("cannot open a window: ") + SDL_GetError()};
    window->context_ = SDL_GL_CreateContext(window->window_);
    if (window->context_ != nullptr && made_as_asked(kind, window->gl_version_)) {
      SDL_GL_SetSwapInterval(1);  // vsync; a driver that refuses keeps its own setting
      return window;
    }
    failures += std::string(failures.empty() ? "" : "; ") + kind.name + ": " +
                (window->context_ == nullptr ? SDL_GetError() : "the driver made " + window->gl_version_);
  }
  return Error{"cannot make an OpenGL context (" + failures + ")"};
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
