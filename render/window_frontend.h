#pragma once
// The window backend as the game executable sees it: opens the window, and around each
// runtime frame reads the person's input (begin_frame) and draws, plays sound and presents
// (end_frame). Nothing else of the game knows whether it runs.
//
// A frame draws, bottom to top: the 3D view through the scene camera, the UI widgets, the
// immediate-mode records, the ads on screen, the frame-rate counter.

#include <chrono>
#include <memory>
#include <string>

#include "platform/input.h"
#include "platform/result.h"
#include "render/gl_window.h"

namespace fps {
class Runtime;
}

namespace fps::render {

class AdOverlay;
class QuadPainter;
class ScenePainter;
class SoundPlayer;
class TextCache;
class UiPainter;
class WindowControls;

struct FrontendSettings {
  WindowSettings window;
  bool show_fps = false;
  bool sound = true;
  std::string sounds_folder;  // where the clips' files are (render/sound_player.h)
};

// How the last frames went (for the counter and the benchmark).
struct FrameStats {
  double frames_per_second = 0;  // smoothed over the last frames
  double draw_seconds = 0;       // wall time of the last frame's drawing and present
  double frame_seconds = 0;      // wall time between the last two frame starts
  // CPU time of this thread submitting the last frame's drawing (the GL calls, not the GPU's
  // work): the 3D scene, then the UI and ads over it; and the wall time of its present.
  double scene_cpu_seconds = 0;
  double overlay_cpu_seconds = 0;
  double present_seconds = 0;
};

// CPU time this thread has used, in seconds.
double thread_cpu_seconds();

class WindowFrontend {
 public:
  static Result<std::unique_ptr<WindowFrontend>> open(const FrontendSettings& settings);
  ~WindowFrontend();
  WindowFrontend(const WindowFrontend&) = delete;
  WindowFrontend& operator=(const WindowFrontend&) = delete;

  // Reads the input queued since the last frame and hands it to `runtime`. Returns the real
  // seconds since the previous call (1/60 s the first time), for Runtime::step.
  double begin_frame(Runtime& runtime);
  // Draws what `runtime` holds now, feeds the sound, presents.
  void end_frame(Runtime& runtime);
  // The window was asked to close.
  bool closed() const { return closed_; }
  // Draws the current state again and saves it as a PNG.
  Status screenshot(Runtime& runtime, const std::string& path);
  // Pushes a left click at a reference point (1280 x 720, from the bottom left) onto SDL's
  // event queue, taken by the next begin_frame().
  void push_click(float reference_x, float reference_y);
  // Pushes a press and release of a key by its SDL name ("Escape", "Space", "R"); false
  // for a name SDL does not know.
  bool push_key(const std::string& name);
  // Pushes a touch screen's finger event at a reference point (as push_click).
  void push_touch(TouchEvent::Phase phase, int id, float reference_x, float reference_y);

  const FrameStats& stats() const { return stats_; }
  GlWindow& window() { return *window_; }

 private:
  WindowFrontend() = default;
  void draw(Runtime& runtime);

  FrontendSettings settings_;
  std::unique_ptr<GlWindow> window_;
  std::unique_ptr<QuadPainter> quads_;
  std::unique_ptr<TextCache> texts_;
  std::unique_ptr<ScenePainter> scene_;
  std::unique_ptr<UiPainter> ui_;
  std::unique_ptr<AdOverlay> ads_;
  std::unique_ptr<WindowControls> controls_;
  std::unique_ptr<SoundPlayer> sound_;
  bool closed_ = false;
  bool first_ = true;
  std::chrono::steady_clock::time_point last_start_;
  FrameStats stats_;
};

}  // namespace fps::render
