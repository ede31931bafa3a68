#include "app/session.h"

#include <thread>
#include <utility>

#include "app/ui_probe.h"
#include "platform/log.h"
#include "platform/scenes.h"

namespace fps::app {
namespace {

// How long one frame may wait for the network to answer before the run goes on without
// lockstep (a request still in flight then finishes in some later frame, as on a phone).
constexpr std::chrono::seconds kWebLockstepLimit{60};

// Real-clock comparisons: the clock is a sum of 1/60 steps, so allow for rounding.
constexpr double kClockSlack = 1e-9;

}  // namespace

const char* session_end_name(SessionEnd end) {
  switch (end) {
    case SessionEnd::Running: return "running";
    case SessionEnd::DeviceQuit: return "device quit";
    case SessionEnd::ScriptQuit: return "script quit";
    case SessionEnd::ScriptEnd: return "end of script";
    case SessionEnd::TimeLimit: return "time limit";
  }
  return "running";
}

Session::Session(const SessionSetup& setup, std::vector<SceneEntry> scenes, std::ostream& log)
    : setup_(setup), device_(std::make_shared<SimDevice>()), log_(log) {
  device_->set_platform(setup_.platform);
  RuntimeOptions options;
  options.persistent_data_path = setup_.data_dir;
  options.streaming_assets_path = setup_.assets_dir;
  options.seed = setup_.seed;
  options.device = device_;
  web_ = std::make_shared<CurlWeb>();
  options.web_backend = web_;  // kept typed: the session finishes its transfers in lockstep
  options.echo_log = false;  // the session log writes every line, stamped
  runtime_ = std::make_unique<Runtime>(std::move(options));
  for (std::size_t i = 0; i < scenes.size(); ++i) {
    const int index = static_cast<int>(i);
    runtime_->add_scene(scenes[i].name, [this, name = scenes[i].name, index, build = scenes[i].build] {
      record_load(name, index);
      if (build) build();
    });
  }
  if (setup_.first_scene.empty()) {
    load_scene(0);
  } else {
    load_scene(setup_.first_scene);
  }
  drain_log();
}

Session::~Session() = default;

void Session::record_load(const std::string& name, int index) {
  // A single load has made the new scene the active one before its builder runs; an
  // additive one leaves the active scene alone. (An additive load of the active scene's own
  // build entry would read as single: no scene of this game does that.)
  const bool single = active_scene_build_index() == index && active_scene_name() == name;
  scene_loads_.push_back(SceneLoad{name, index, single ? "single" : "additive", runtime_->real_time()});
}

void Session::drain_log() { log_.drain(runtime_->log_capture(), runtime_->real_time()); }

// Polls until no request is in flight, so that answers arrive in the frame that waited for them
// and do not depend on network speed. At the deadline it returns quietly with the rest still in
// flight. The deadline uses the steady clock because the runtime's clock stands still during this
// loop.
void Session::finish_web_requests() {
  CurlWeb& web = *web_;
  if (web.in_flight() == 0) return;
  const auto deadline = std::chrono::steady_clock::now() + kWebLockstepLimit;
  while (web.in_flight() > 0 && std::chrono::steady_clock::now() < deadline) {
    web.poll();
    if (web.in_flight() > 0) std::this_thread::yield();
  }
}

void Session::step() {
  if (ended()) return;
  const auto started = std::chrono::steady_clock::now();
  runtime_->step(kFrameSeconds);
  finish_web_requests();
  wall_seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  drain_log();
  if (device_->quit_requested()) {
    end_ = SessionEnd::DeviceQuit;
  } else if (runtime_->real_time() >= setup_.max_seconds - kClockSlack) {
    end_ = SessionEnd::TimeLimit;
  }
}

void Session::run_script(const Script& script, const CommandTable& commands) {
  // The first frame builds the start scene, so the script begins in it.
  if (runtime_->frame_count() == 0) step();
  for (const ScriptLine& line : script) {
    if (ended()) return;
    const CommandSpec* spec = commands.find(line.command);
    if (spec != nullptr && spec->run) {
      runtime_->make_current();
      spec->run(*this, line.argument);
    }
  }
  if (!ended()) end_ = SessionEnd::ScriptEnd;
}

void Session::run_until_end() {
  while (!ended()) step();
}

void Session::run_frames(long frames) {
  for (long i = 0; i < frames && !ended(); ++i) step();
}

void Session::run_seconds(double seconds) {
  const double until = runtime_->real_time() + seconds;
  while (!ended() && runtime_->real_time() < until - kClockSlack) step();
}

void Session::tap_button(const std::string& name) {
  if (ended()) return;
  runtime_->make_current();
  std::optional<ScreenPoint> centre = live_button_centre(name);
  if (!centre) {
    log("script: no button " + name);
    drain_log();
    return;
  }
  // The tap is only queued as input; the frame that follows lets the game react before the next
  // command. A missing button costs no frame.
  runtime_->input().tap(*centre);
  step();
}

void Session::press_back() {
  if (ended()) return;
  runtime_->input().press_back();
  step();
}

// Changes the device at once and runs no frame, so the game can notice it from the next frame on.
void Session::set_connectivity(NetworkReachability reachability) { device_->set_reachability(reachability); }

void Session::dump_ui() {
  runtime_->make_current();
  for (const std::string& line : describe_live_ui()) log(line);
  drain_log();
}

void Session::quit() { end_ = SessionEnd::ScriptQuit; }

}  // namespace fps::app
