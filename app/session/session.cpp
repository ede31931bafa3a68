#include "app/session/session.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/session/ui_probe.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scenes.h"
#include "runtime/ui_system.h"
#include "runtime/world.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {
namespace {

// How long one frame may wait for the network to answer before the run goes on without
// lockstep (a request still in flight then finishes in some later frame, as on a phone).
constexpr std::chrono::seconds kWebLockstepLimit{60};

// What the script's input does while a full-screen ad stands in front of the game.
constexpr const char* kTapOnAd = "tap on the ad";
constexpr const char* kAdTakesInput = "the ad takes the input";

// Real-clock comparisons: the clock is a sum of 1/60 steps, so allow for rounding.
constexpr double kClockSlack = 1e-9;

// The CPU time this thread has used, in seconds.
double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

const char* session_end_name(SessionEnd end) {
  switch (end) {
    case SessionEnd::Running: return "running";
    case SessionEnd::DeviceQuit: return "device quit";
    case SessionEnd::ScriptQuit: return "script quit";
    case SessionEnd::ScriptEnd: return "end of script";
    case SessionEnd::TimeLimit: return "time limit";
    case SessionEnd::AutoplayDone: return "autoplay done";
    case SessionEnd::WindowClosed: return "window closed";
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
  journal_ = std::make_shared<WebJournal>(web_);
  options.web_backend = journal_;  // web_ kept typed: the session finishes its transfers in lockstep
  options.echo_log = false;        // the session log writes every line, stamped
  options.screen_width = setup_.screen_width;
  options.screen_height = setup_.screen_height;
  options.safe_area = setup_.safe_area;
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

void Session::finish_web_requests() {
  CurlWeb& web = *web_;
  if (web.in_flight() == 0) return;
  // A window's frames never wait for the network, as a phone's do not: its transfers move
  // on once a frame and finish when they finish.
  if (driver_) {
    web.poll();
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + kWebLockstepLimit;
  while (web.in_flight() > 0 && std::chrono::steady_clock::now() < deadline) {
    web.poll();
    // Sleeps on the transfers' sockets until one has something to do.
    if (web.in_flight() > 0) {
      web.wait(std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count());
    }
  }
}

double Session::wall_seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - setup_.wall_start).count();
}

void Session::step() {
  if (ended()) return;
  const auto frame_start = std::chrono::steady_clock::now();
  if (driver_ && last_frame_start_) {
    last_frame_seconds_ = std::chrono::duration<double>(frame_start - *last_frame_start_).count();
  }
  last_frame_start_ = frame_start;
  const double seconds = driver_ ? driver_->begin_frame(*runtime_) : kFrameSeconds;
  journal_->set_clock(runtime_->real_time());
  const double cpu_before = thread_cpu_seconds();
  runtime_->step(seconds);
  if (!driver_) last_frame_seconds_ = thread_cpu_seconds() - cpu_before;
  finish_web_requests();
  journal_->set_clock(runtime_->real_time());
  journal_->collect();
  drain_log();
  for (auto& observer : frame_observers_) observer(*this);
  if (driver_) driver_->end_frame(*runtime_);
  if (driver_ && driver_->closed()) {
    end_ = SessionEnd::WindowClosed;
  } else if (device_->quit_requested()) {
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
    const CommandRule* rule = commands.find(line.command);
    if (rule != nullptr && rule->run) {
      runtime_->make_current();
      rule->run(*this, line.argument);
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
  if (wait_driver_ && !driving_) {
    driving_ = true;
    const auto driver = wait_driver_;  // the driver may switch itself off
    driver(until);
    driving_ = false;
  }
  while (!ended() && runtime_->real_time() < until - kClockSlack) step();
}

bool Session::ad_takes(const char* what) {
  if (!runtime_->covered()) return false;
  log(std::string("script: ") + what);
  drain_log();
  return true;
}

void Session::tap_button(const std::string& name) {
  if (ended()) return;
  runtime_->make_current();
  if (ad_takes(kTapOnAd)) return step();
  std::optional<ScreenPoint> centre = live_button_centre(name);
  if (!centre) {
    log("script: no button " + name);
    drain_log();
    return;
  }
  runtime_->input().tap(*centre);
  step();
}

void Session::press_back() {
  if (ended()) return;
  runtime_->make_current();
  if (runtime_->covered()) {
    // The phone's back key closes the ad in front (a video is skipped), not the game's page.
    ad_exchange().close_top(false);
  } else {
    runtime_->input().press_back();
  }
  step();
}

void Session::set_connectivity(NetworkReachability reachability) { device_->set_reachability(reachability); }

void Session::dump_ui() {
  runtime_->make_current();
  for (const std::string& line : describe_live_ui()) log(line);
  drain_log();
}

void Session::dump_ui_rects() {
  runtime_->make_current();
  for (const std::string& line : describe_live_ui_rects()) log(line);
  drain_log();
}

void Session::quit() { end_ = SessionEnd::ScriptQuit; }

FpsPlayer* Session::player() {
  runtime_->make_current();
  Ref<SceneObject> body = find_object("Player");
  FpsPlayer* kit = body ? body->get_component<FpsPlayer>().get() : nullptr;
  if (kit == nullptr) {
    log("script: no player");
    drain_log();
  }
  return kit;
}

namespace {

// Where to aim at or tap an object: the centre of its first collider (on it, else on a
// child), else its position.
Vec3 aim_point(const SceneObject& object) {
  if (Ref<Collider> collider = object.get_component_in_children<Collider>()) return collider->world_center();
  return object.transform.position();
}

void collect_named(const Ref<SceneObject>& object, const std::string& name, std::vector<Ref<SceneObject>>& found) {
  if (!object || !object->active_in_hierarchy() || object->destroy_pending()) return;
  if (object->name == name) found.push_back(object);
  for (int i = 0; i < object->child_count(); ++i) collect_named(object->child(i), name, found);
}

}  // namespace

Ref<SceneObject> Session::nearest_named(const std::string& name, Vec3 from) {
  std::vector<Ref<SceneObject>> found;
  for (const Ref<SceneObject>& root : runtime_->world().roots()) collect_named(root, name, found);
  Ref<SceneObject> nearest;
  float best = 0;
  for (const Ref<SceneObject>& object : found) {
    const float d = distance(aim_point(*object), from);
    if (!nearest || d < best) {
      nearest = object;
      best = d;
    }
  }
  if (!nearest) {
    log("script: no object " + name);
    drain_log();
  }
  return nearest;
}

void Session::move_player(float forward, float right, double seconds) {
  if (ended()) return;
  runtime_->make_current();
  if (ad_takes(kAdTakesInput)) return run_seconds(seconds);
  FpsPlayer* kit = player();
  if (kit == nullptr) return;
  if (!kit->move(forward, right, static_cast<float>(seconds))) {
    log("script: move refused");
    drain_log();
  }
  run_seconds(seconds);
}

void Session::turn_player(float yaw, float pitch) {
  if (ended()) return;
  runtime_->make_current();
  if (ad_takes(kAdTakesInput)) return;
  if (FpsPlayer* kit = player()) kit->turn(yaw, pitch);
}

void Session::aim_at(const std::string& name) {
  if (ended()) return;
  runtime_->make_current();
  if (ad_takes(kAdTakesInput)) return;
  FpsPlayer* kit = player();
  if (kit == nullptr) return;
  if (Ref<SceneObject> target = nearest_named(name, kit->eye())) kit->aim_at(aim_point(*target));
}

void Session::fire() {
  if (ended()) return;
  runtime_->make_current();
  if (ad_takes(kAdTakesInput)) return step();
  FpsPlayer* kit = player();
  if (kit == nullptr) return;
  Ref<FpsWeapon> weapon = kit->object().get_component<FpsWeapon>();
  if (!weapon || !weapon->fire()) {
    log("script: fire refused");
    drain_log();
  }
  step();
}

void Session::dump_player() {
  if (ended()) return;
  FpsPlayer* kit = player();
  if (kit == nullptr) return;
  const Vec3 at = kit->object().transform.position();
  char line[160];
  std::snprintf(line, sizeof line, "player: at %.2f %.2f %.2f yaw %.1f pitch %.1f health %.0f", at.x, at.y, at.z,
                kit->yaw(), kit->pitch(), kit->health);
  log(line);
  drain_log();
}

void Session::tap_object(const std::string& name) {
  if (ended()) return;
  runtime_->make_current();
  if (ad_takes(kTapOnAd)) return step();
  Ref<Camera> camera = scene_camera();
  const Vec3 from = camera ? camera->transform().position() : Vec3{};
  std::vector<Ref<SceneObject>> found;
  for (const Ref<SceneObject>& root : runtime_->world().roots()) collect_named(root, name, found);
  if (found.empty()) {
    log("script: no object " + name);
    drain_log();
    return;
  }
  // The nearest one that shows: a nearer one may still be off the screen's edge (a planet
  // just spawned above the arcade's top).
  std::stable_sort(found.begin(), found.end(), [&](const Ref<SceneObject>& a, const Ref<SceneObject>& b) {
    return distance(aim_point(*a), from) < distance(aim_point(*b), from);
  });
  for (const Ref<SceneObject>& target : found) {
    if (std::optional<ScreenPoint> point = tap_point_for(*target)) {
      runtime_->input().tap(*point);
      step();
      return;
    }
  }
  log("script: " + name + " is not on screen");
  drain_log();
}

void Session::screenshot(const std::string& path) {
  if (ended()) return;
  if (!driver_) {
    log("script: screenshot skipped: no window");
  } else if (Status saved = driver_->screenshot(*runtime_, path); !saved) {
    log("script: " + saved.error());
  }
  drain_log();
}

void Session::click(float x, float y) {
  if (ended()) return;
  if (driver_) {
    driver_->push_click(x, y);  // the window hands it to an ad that is up
  } else {
    runtime_->make_current();
    if (ad_takes(kTapOnAd)) return step();
    runtime_->input().tap(runtime_->ui().to_pixels(Vec2{x, y}));
  }
  step();
}

void Session::press_key(const std::string& name) {
  if (ended()) return;
  if (!driver_) {
    log("script: key skipped: no window");
    drain_log();
    return;
  }
  if (!driver_->push_key(name)) {
    log("script: no key " + name);
    drain_log();
    return;
  }
  step();
}

}  // namespace fps::app

namespace fps::app {

void Session::touch(TouchEvent::Phase phase, int id, Vec2 reference) {
  if (driver_) {
    driver_->push_touch(phase, id, reference.x, reference.y);
  } else {
    runtime_->input().touch(TouchEvent{id, phase, runtime_->ui().to_pixels(reference)});
  }
  if (phase == TouchEvent::Phase::Ended) {
    fingers_.erase(id);
  } else {
    fingers_[id] = reference;
  }
  step();
}

void Session::touch_down(int id, float x, float y) {
  if (ended()) return;
  if (fingers_.contains(id)) {
    log("script: finger " + std::to_string(id) + " is down");
    drain_log();
    return;
  }
  touch(TouchEvent::Phase::Began, id, {x, y});
}

void Session::touch_move(int id, float x, float y) {
  if (ended()) return;
  if (!fingers_.contains(id)) {
    log("script: no finger " + std::to_string(id));
    drain_log();
    return;
  }
  touch(TouchEvent::Phase::Moved, id, {x, y});
}

void Session::touch_up(int id) {
  if (ended()) return;
  auto it = fingers_.find(id);
  if (it == fingers_.end()) {
    log("script: no finger " + std::to_string(id));
    drain_log();
    return;
  }
  touch(TouchEvent::Phase::Ended, id, it->second);
}

}  // namespace fps::app
