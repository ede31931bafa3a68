/*
 * Adapts the render library's window frontend to the frame driver interface of a session. Opening
 * copies the caller's choice into frontend settings, opens the frontend and wraps it in a driver
 * that owns it and forwards the calls. The exported function at the end gives the same result to a
 * program that looks it up by name at run time.
 */
#include "app/session/window_backend.h"

#include "render/window_frontend.h"
#include "runtime/runtime.h"

namespace fps::app {
namespace {

class WindowDriver final : public FrameDriver {
 public:
  explicit WindowDriver(std::unique_ptr<render::WindowFrontend> frontend) : frontend_(std::move(frontend)) {}

  double begin_frame(Runtime& runtime) override { return frontend_->begin_frame(runtime); }
  void end_frame(Runtime& runtime) override { frontend_->end_frame(runtime); }
  bool closed() const override { return frontend_->closed(); }
  Status screenshot(Runtime& runtime, const std::string& path) override { return frontend_->screenshot(runtime, path); }
  void push_click(float x, float y) override { frontend_->push_click(x, y); }
  bool push_key(const std::string& name) override { return frontend_->push_key(name); }
  void push_touch(TouchEvent::Phase phase, int id, float x, float y) override {
    frontend_->push_touch(phase, id, x, y);
  }
  Cost last_cost() const override {
    const render::FrameStats& s = frontend_->stats();
    // Filled by position, so the order must follow that of Cost's members.
    return {s.scene_cpu_seconds, s.overlay_cpu_seconds, s.present_seconds};
  }

 private:
  std::unique_ptr<render::WindowFrontend> frontend_;
};

}  // namespace

Result<std::unique_ptr<FrameDriver>> open_linked_window_driver(const WindowChoice& choice) {
  render::FrontendSettings settings;
  settings.window.fullscreen = choice.fullscreen;
  settings.show_fps = choice.show_fps;
  settings.sounds_folder = choice.sounds_folder;
  settings.window.width = choice.width;
  settings.window.height = choice.height;
  auto frontend = render::WindowFrontend::open(settings);
  if (!frontend) return Error{frontend.error()};
  return std::unique_ptr<FrameDriver>(std::make_unique<WindowDriver>(std::move(frontend).value()));
}

}  // namespace fps::app

// C linkage keeps the name unmangled, so a lookup of kFpsOpenWindowSymbol finds it, and default
// visibility exports it even from a build that hides symbols.
extern "C" __attribute__((visibility("default"))) void fps_open_window(
    const fps::app::WindowChoice* choice, fps::Result<std::unique_ptr<fps::app::FrameDriver>>* out) {
  *out = fps::app::open_linked_window_driver(*choice);
}
