#pragma once
// The window backend's entry (app/session/window_backend.cpp over render/): built into
// libfps_window.so, which the game loads only when it opens a window, and linked directly
// by the programs that drive a window themselves (bench/window_bench).

#include <memory>

#include "app/session/frame_driver.h"
#include "app/session/window_driver.h"
#include "platform/result.h"

namespace fps::app {

// Opens the window with the backend linked into this program.
Result<std::unique_ptr<FrameDriver>> open_linked_window_driver(const WindowChoice& choice);

}  // namespace fps::app

// What the game looks up in the loaded module: opens the window as open_linked_window_driver
// does and puts the driver or the reason there is none in *out.
using FpsOpenWindowFunction = void(const fps::app::WindowChoice* choice,
                                   fps::Result<std::unique_ptr<fps::app::FrameDriver>>* out);
inline constexpr const char* kFpsOpenWindowSymbol = "fps_open_window";
