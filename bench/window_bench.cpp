// Frames per second of the window at 1280 x 720: the menu, and the largest level (menu
// level 18, the fortress of 14 enemies) with its ad closed, each frame a whole runtime step,
// draw and present. Counters: fps (frames per wall second) and render_share (the part of a
// frame spent drawing and presenting).
//
// BM_WindowLargestLevelFrameCpu is the frame's CPU cost on the main thread beside a 60 Hz
// phone's budget of 16.7 ms (target: 3 ms here): sim_ms (the runtime's step with the input
// poll), scene_ms and overlay_ms (submitting the 3D scene, then the UI and ads: the GL calls,
// not the GPU's work), cpu_ms (the three), budget_share (cpu_ms / 16.7) and present_ms (wall
// time of the buffer swap, which waits for the GPU or the software rasterizer's threads).
//
// Run it on a virtual display with the software renderer for numbers comparable between
// machines:
//   xvfb-run -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy build/bin/window_bench
// Without a display it skips.

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>

#include <benchmark/benchmark.h>

#include "app/scenes/scene_list.h"
#include "app/session/data_folders.h"
#include "app/session/session.h"
#include "app/session/window_backend.h"
#include "app/session/window_driver.h"
#include "game/saved_keys.h"
#include "platform/scenes.h"
#include "render/gl_window.h"
#include "render/window_frontend.h"
#include "sim/ads/ad_exchange.h"

namespace {

using namespace fps;
using namespace fps::app;

struct WindowRun {
  std::unique_ptr<FreshFolder> data;
  std::ostringstream log;
  std::unique_ptr<Session> session;
};

std::unique_ptr<WindowRun> start(benchmark::State& state) {
  if (!render::display_named()) {
    state.SkipWithError("no display: run it under xvfb-run");
    return nullptr;
  }
  auto window = open_linked_window_driver(WindowChoice{false, false, default_assets_dir() + "/sounds"});
  if (!window) {
    state.SkipWithError(("no window: " + window.error()).c_str());
    return nullptr;
  }
  auto run = std::make_unique<WindowRun>();
  run->data = std::move(FreshFolder::make()).value();
  SessionSetup setup;
  setup.data_dir = run->data->path();
  setup.assets_dir = default_assets_dir();
  setup.max_seconds = 1e9;
  run->session = std::make_unique<Session>(setup, game_scenes(), run->log);
  run->session->set_frame_driver(std::move(window).value());
  return run;
}

void BM_WindowMenu(benchmark::State& state) {
  auto run = start(state);
  if (!run) return;
  run->session->run_seconds(1);
  const double stepped_before = run->session->wall_seconds();
  const auto began = std::chrono::steady_clock::now();
  long frames = 0;
  for (auto _ : state) {
    run->session->run_frames(1);
    ++frames;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double stepping = run->session->wall_seconds() - stepped_before;
  state.counters["fps"] = static_cast<double>(frames) / wall;
  state.counters["render_share"] = 1 - stepping / wall;  // all but the runtime's steps
}
BENCHMARK(BM_WindowMenu)->Unit(benchmark::kMillisecond)->MinTime(3);

// Into menu level 18 with every level open and the level's ad closed; false (the state
// skipped) when it did not start.
bool enter_largest_level(benchmark::State& state, WindowRun& run) {
  Session& session = *run.session;
  // The first menu of a fresh store clears it: open every level after that, and reload.
  session.run_seconds(1);
  session.runtime().make_current();
  session.runtime().settings().set_int(kMaxPlayedKey, 18);
  load_scene(0);
  session.run_seconds(1);
  session.tap_button("Play");
  session.run_seconds(1);
  session.tap_button("Level18");
  session.run_seconds(6);
  session.runtime().make_current();
  while (ad_exchange().close_top()) {
  }
  session.run_seconds(0.5);
  if (run.log.str().find("settings: LevelIndex = 18") == std::string::npos ||
      run.log.str().find("scene: load \"gameplay\"") == std::string::npos) {
    state.SkipWithError("level 18 did not start");
    return false;
  }
  return true;
}

void BM_WindowLargestLevel(benchmark::State& state) {
  auto run = start(state);
  if (!run || !enter_largest_level(state, *run)) return;
  Session& session = *run->session;
  const double stepped_before = session.wall_seconds();
  const auto began = std::chrono::steady_clock::now();
  long frames = 0;
  for (auto _ : state) {
    session.run_frames(1);
    ++frames;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double stepping = session.wall_seconds() - stepped_before;
  state.counters["fps"] = static_cast<double>(frames) / wall;
  state.counters["render_share"] = 1 - stepping / wall;
  if (session.ended()) state.SkipWithError("the session ended during the run");
}
BENCHMARK(BM_WindowLargestLevel)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_WindowLargestLevelFrameCpu(benchmark::State& state) {
  auto run = start(state);
  if (!run || !enter_largest_level(state, *run)) return;
  Session& session = *run->session;
  constexpr double kPhoneFrame = 1.0 / 60;
  double stepped_at = 0;  // this thread's CPU clock once the runtime's step is done
  session.add_frame_observer([&stepped_at](Session&) { stepped_at = render::thread_cpu_seconds(); });
  double sim = 0, scene = 0, overlay = 0, present = 0;
  long frames = 0;
  for (auto _ : state) {
    const double began = render::thread_cpu_seconds();
    session.run_frames(1);
    const FrameDriver::Cost cost = session.frame_driver()->last_cost();
    sim += stepped_at - began;
    scene += cost.scene_cpu;
    overlay += cost.overlay_cpu;
    present += cost.present;
    ++frames;
  }
  if (frames == 0) return;
  const double n = static_cast<double>(frames);
  state.counters["sim_ms"] = sim / n * 1e3;
  state.counters["scene_ms"] = scene / n * 1e3;
  state.counters["overlay_ms"] = overlay / n * 1e3;
  state.counters["cpu_ms"] = (sim + scene + overlay) / n * 1e3;
  state.counters["budget_share"] = (sim + scene + overlay) / n / kPhoneFrame;
  state.counters["present_ms"] = present / n * 1e3;
  if (session.ended()) state.SkipWithError("the session ended during the run");
}
BENCHMARK(BM_WindowLargestLevelFrameCpu)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace
