#include "app/session/window_driver.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#include "app/session/window_backend.h"
#include "render/display.h"

namespace fps::app {
namespace {

// The window backend is a module beside the executable (FPS_WINDOW_MODULE, built from
// render/), loaded on the first window: a headless session never maps SDL, SDL_ttf, libepoxy
// and the fifty libraries they bring. It resolves our own symbols from the executable.
Result<FpsOpenWindowFunction*> window_module() {
  static void* handle = nullptr;
  static std::string failure;
  if (handle == nullptr && failure.empty()) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::string path = (ec ? std::filesystem::path(".") : exe.parent_path()) / FPS_WINDOW_MODULE;
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* reason = dlerror();
      failure = "cannot load the window backend: " + std::string(reason != nullptr ? reason : path);
    }
  }
  if (handle == nullptr) return Error{failure};
  void* entry = dlsym(handle, kFpsOpenWindowSymbol);
  if (entry == nullptr)
    return Error{"the window backend " + std::string(FPS_WINDOW_MODULE) + " has no " + kFpsOpenWindowSymbol};
  return reinterpret_cast<FpsOpenWindowFunction*>(entry);
}

}  // namespace

bool display_present() { return render::display_named(); }

Result<std::unique_ptr<FrameDriver>> open_window_driver(const WindowChoice& choice) {
  auto open = window_module();
  if (!open) return Error{open.error()};
  Result<std::unique_ptr<FrameDriver>> opened = Error{"the window backend opened nothing"};
  open.value()(&choice, &opened);
  return opened;
}

}  // namespace fps::app
