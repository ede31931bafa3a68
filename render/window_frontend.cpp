/*
 * Runs the window's side of each frame. begin_frame times the frame and hands queued SDL events to
 * the controls; end_frame then draws, updates the sound and swaps. The UI, the ad card and the fps
 * line share one QuadPainter and one TextCache, so they are batched together over the finished 3D
 * scene. The push functions queue made-up SDL events for the next begin_frame to poll, which sends
 * scripted input down the same path as a person's.
 */
#include "render/window_frontend.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "platform/log.h"
#include "render/ad_overlay.h"
#include "render/png_writer.h"
#include "render/quad_painter.h"
#include "render/scene_painter.h"
#include "render/sound_player.h"
#include "render/text_cache.h"
#include "render/ui_painter.h"
#include "render/window_controls.h"
#include "runtime/audio_system.h"
#include "runtime/runtime.h"
#include "runtime/ui_system.h"
#include "sim/ads/ad_exchange.h"

namespace fps::render {
namespace {

// Seconds reported for the first frame, which has no earlier start to measure from.
constexpr double kFirstFrame = 1.0 / 60;
constexpr double kSmoothing = 0.1;  // weight of the newest frame in the counter
// The touch device a script's fingers come from (a real screen's ids start at 0 or above).
constexpr SDL_TouchID kScriptTouchDevice = 1;

}  // namespace

// The window opens first because the painters need its GL context. If the font then fails to load,
// the local window is released on return.
Result<std::unique_ptr<WindowFrontend>> WindowFrontend::open(const FrontendSettings& settings) {
  auto window = GlWindow::open(settings.window);
  if (!window) return Error{window.error()};
  auto texts = TextCache::open(default_font_path());
  if (!texts) return Error{texts.error()};
  std::unique_ptr<WindowFrontend> frontend(new WindowFrontend());
  frontend->settings_ = settings;
  frontend->window_ = std::move(window).value();
  frontend->texts_ = std::move(texts).value();
  frontend->quads_ = std::make_unique<QuadPainter>();
  frontend->scene_ = std::make_unique<ScenePainter>();
  // The UI painter keeps plain pointers to the quads and texts, and the controls to the window and
  // ads. They stay valid when the frontend is handed over, since the objects live on the heap.
  frontend->ui_ = std::make_unique<UiPainter>(*frontend->quads_, *frontend->texts_);
  frontend->ads_ = std::make_unique<AdOverlay>(*frontend->quads_, *frontend->texts_);
  frontend->controls_ = std::make_unique<WindowControls>(*frontend->window_, *frontend->ads_);
  if (settings.sound) frontend->sound_ = std::make_unique<SoundPlayer>(settings.sounds_folder);
  return frontend;
}

// Members would otherwise be destroyed only after this body, too late for SDL_Quit, which must
// follow the window.
WindowFrontend::~WindowFrontend() {
  // GL objects go while the context is alive: everything before the window.
  controls_.reset();
  ads_.reset();
  ui_.reset();
  scene_.reset();
  quads_.reset();
  texts_.reset();
  sound_.reset();
  window_.reset();
  SDL_Quit();  // also lets go of SDL's D-Bus connection
}

// Returns the time between the starts of two frames, so the previous frame's drawing and swap are
// included.
double WindowFrontend::begin_frame(Runtime& runtime) {
  const auto now = std::chrono::steady_clock::now();
  double seconds = kFirstFrame;
  if (!first_) seconds = std::chrono::duration<double>(now - last_start_).count();
  // Which context the window runs on (ES on a phone's driver, core on a desktop's), once.
  if (first_) log("window: " + window_->gl_version());
  first_ = false;
  last_start_ = now;
  stats_.frame_seconds = seconds;
  // Two starts on the same clock tick give 0; the counter then keeps its value instead of dividing
  // by it.
  if (seconds > 0) {
    const double fps = 1 / seconds;
    // Zero means nothing is counted yet, so the first rate is taken whole. After that a 20 ms
    // frame moves 60 to 60 * 0.9 + 50 * 0.1 = 59.
    stats_.frames_per_second =
        stats_.frames_per_second == 0 ? fps : stats_.frames_per_second * (1 - kSmoothing) + fps * kSmoothing;
  }
  if (!controls_->poll(runtime)) closed_ = true;
  return seconds;
}

// CPU time of the calling thread alone: time spent blocked is not counted, and only differences
// between two calls mean anything.
double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void WindowFrontend::draw(Runtime& runtime) {
  runtime.make_current();
  const int w = window_->width(), h = window_->height();
  // The aspect is that of the runtime's screen, not the window's: a 1920 x 1080 screen gives 1.78
  // even in a square window.
  const float aspect =
      static_cast<float>(runtime.ui().screen_width()) / static_cast<float>(runtime.ui().screen_height());
  const double began = thread_cpu_seconds();
  scene_->draw(runtime.world(), w, h, aspect);
  const double scene_done = thread_cpu_seconds();
  stats_.scene_cpu_seconds = scene_done - began;
  quads_->begin(w, h);
  ui_->draw(runtime.world(), runtime.ui(), w, h, controls_->held());
  ads_->draw(ad_exchange(), runtime.real_time(), w, h);
  if (settings_.show_fps) {
    char line[32];
    std::snprintf(line, sizeof line, "%.0f fps", stats_.frames_per_second);
    const ScreenScale scale = canvas_scale(runtime.ui(), w, h);
    // The text size follows the vertical scale: at 1.5 window pixels per unit, 22 becomes 33.
    draw_text(*quads_, *texts_, line, scale.apply(fps_counter_rect()), static_cast<int>(std::lround(22 * scale.y)),
              Color{1, 1, 0.4f, 1}, -1);
  }
  quads_->flush();
  stats_.overlay_cpu_seconds = thread_cpu_seconds() - scene_done;
}

void WindowFrontend::end_frame(Runtime& runtime) {
  const auto started = std::chrono::steady_clock::now();
  draw(runtime);
  texts_->end_frame();
  if (sound_) sound_->update(runtime.audio());
  const auto presenting = std::chrono::steady_clock::now();
  window_->swap();
  stats_.present_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - presenting).count();
  // Covers the whole call, so present_seconds is part of it.
  stats_.draw_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Draws afresh and reads before any swap, as a swap may leave the back buffer undefined. The CPU
// figures in stats_ are overwritten by this extra draw.
Status WindowFrontend::screenshot(Runtime& runtime, const std::string& path) {
  draw(runtime);
  glFinish();
  return write_framebuffer_png(path, window_->width(), window_->height());
}

// Reference y grows upwards and SDL's downwards: a quarter of the reference height in a 720-high
// window lands at y = 540. Press and release are queued together, so with the pointer captured one
// poll sets and clears firing_ before held fire is looked at.
void WindowFrontend::push_click(float reference_x, float reference_y) {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_->sdl(), &w, &h);
  const int x = static_cast<int>(std::lround(reference_x / kReferenceWidth * static_cast<float>(w)));
  const int y = static_cast<int>(std::lround((1 - reference_y / kReferenceHeight) * static_cast<float>(h)));
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window_->sdl());
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
  }
}

void WindowFrontend::push_touch(TouchEvent::Phase phase, int id, float reference_x, float reference_y) {
  SDL_Event event{};
  event.type = phase == TouchEvent::Phase::Began   ? SDL_FINGERDOWN
               : phase == TouchEvent::Phase::Moved ? SDL_FINGERMOTION
                                                   : SDL_FINGERUP;
  event.tfinger.touchId = kScriptTouchDevice;
  event.tfinger.fingerId = id;
  // Finger positions are fractions of the window, so its size isn't needed.
  event.tfinger.x = reference_x / kReferenceWidth;
  event.tfinger.y = 1 - reference_y / kReferenceHeight;
  event.tfinger.pressure = phase == TouchEvent::Phase::Ended ? 0 : 1;
  event.tfinger.windowID = SDL_GetWindowID(window_->sdl());
  SDL_PushEvent(&event);
}

// An unknown name queues nothing. Pushed events don't change SDL_GetKeyboardState, which walking
// reads, so only keys handled as events respond.
bool WindowFrontend::push_key(const std::string& name) {
  const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  if (key == SDLK_UNKNOWN) return false;
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.windowID = SDL_GetWindowID(window_->sdl());
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
  }
  return true;
}

}  // namespace fps::render
