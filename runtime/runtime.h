#pragma once
// The runtime: one process of the game. It owns the world, the scheduler and every
// platform service, and advances everything one frame per step(). While it is the running
// runtime of a thread, the free functions of platform/ (settings(), web(), delta_time(),
// load_scene(), create_object(), ...) called on that thread reach it. Two runtimes may step
// on two threads at once; one runtime belongs to one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/web.h"
#include "runtime/curl_web.h"
#include "runtime/log_capture.h"
#include "runtime/random_source.h"
#include "runtime/scheduler.h"
#include "runtime/scripted_input.h"
#include "runtime/ui_system.h"
#include "runtime/world.h"

namespace fps {

class AnimationSystem;
class AudioSystem;
class DiskFiles;
class NavigationSystem;
class PhysicsWorld;
class SqliteSettings;
class UiSystem;

struct RuntimeOptions {
  std::string persistent_data_path;               // required unless files_backend is given
  std::string streaming_assets_path;              // read-only content shipped with the app
  std::string settings_file = "settings.sqlite";  // inside the persistent folder
  std::uint64_t seed = 1;                         // of the random numbers: the same seed draws the same numbers
  WebOptions web;                                 // for the libcurl backend the runtime makes
  float max_step = 1.0f / 3;                      // seconds: a longer real frame counts as this much
  bool echo_log = true;                           // log lines also go to stderr

  // The backends. Each one left empty is made by the runtime: files on disk in the two
  // folders above, the SQLite settings file in the persistent folder, web requests on
  // libcurl. Hand in others (fakes, or real ones made beforehand) to use those instead. A
  // CurlWeb handed in is polled each frame like the runtime's own; any other web backend
  // that completes work between frames registers its poller with add_poller().
  std::shared_ptr<Files> files_backend;
  std::shared_ptr<SettingsStore> settings_backend;
  std::shared_ptr<Web> web_backend;
  std::shared_ptr<Device> device;  // the device has no default here: required before device() is used
  int screen_width = 1280;         // pixels; taps and immediate-mode rectangles use them
  int screen_height = 720;
  SafeArea safe_area;  // pixels of each edge that buttons keep clear of
};

class Runtime {
 public:
  explicit Runtime(RuntimeOptions options);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime the free functions reach on this thread (the last one made on it, or the
  // one stepping now); nullptr when none exists.
  static Runtime* current();
  // Makes this runtime the one the free functions reach on this thread.
  void make_current();

  // Appends a scene to the build list (index = position). Load the first with load_scene(0).
  void add_scene(std::string name, SceneBuilder builder);

  // Advances exactly one frame that took `real_seconds` of real time.
  void step(double real_seconds);

  // Runs `fn` at the start of every frame, before the main-thread queue (backends that
  // complete work between frames: web transfers, simulated SDKs).
  void add_poller(std::function<void()> fn);
  // Queues `fn` for the main thread; safe from any thread. Runs in the next frame's queue
  // phase (work queued while the queue runs waits one more frame).
  void post(std::function<void()> fn);
  // Adds a physics step, run after on_started and before on_frame with whether game time
  // runs this frame: the time scale is above 0, even if the step is 0 s (contacts wait
  // while the time scale is 0; taps do not). It delivers through
  // World::deliver_trigger_enter and World::deliver_tap.
  void add_physics_step(std::function<void(bool time_running)> fn);
  // Adds a step run after on_frame and before the timed calls: navigation agents move, then
  // animators advance (and fire their timed events), by this frame's delta_time().
  void add_motion_step(std::function<void()> fn);
  // Adds a cover: another activity that can stand in front of the app (on the simulated
  // phone, a network's full-screen ad). A step that begins while `in_front` answers true
  // runs no frame: the real clock moves on, game time and the frame count stand still,
  // sounds are paused, input goes to the activity, and only `meanwhile` runs (what the
  // activity does by itself, such as an ad that closes after its length). The first step
  // after the last cover is gone is an ordinary frame; its queue phase hears, in order,
  // whatever the backends finished in between.
  void add_cover(std::function<bool()> in_front, std::function<void()> meanwhile = {});
  // Whether a cover stands in front of the app now.
  bool covered() const;

  // Time (see platform/time.h).
  float delta_time() const { return delta_time_; }
  float unscaled_delta_time() const { return unscaled_delta_time_; }
  double game_time() const { return clock_.game_time; }
  double real_time() const { return clock_.real_time; }
  float time_scale() const { return time_scale_; }
  // See platform/time.h: a negative scale counts as 0; NaN or an infinity is refused.
  void set_time_scale(float scale);
  long frame_count() const { return clock_.frame; }

  World& world() { return *world_; }
  Scheduler& scheduler() { return *scheduler_; }
  SettingsStore& settings();
  Files& files();
  Web& web() { return *web_; }
  ScriptedInput& input() { return input_; }
  Device& device();
  RandomSource& random() { return random_; }
  LogCapture& log_capture() { return log_; }
  const RuntimeOptions& options() const { return options_; }
  UiSystem& ui() { return *ui_; }
  const UiSystem& ui() const { return *ui_; }
  AudioSystem& audio() { return *audio_; }
  // Physics, navigation and animation (platform/physics.h, navigation.h, animation.h).
  PhysicsWorld& physics() { return *physics_; }
  NavigationSystem& navigation() { return *navigation_; }
  AnimationSystem& animation() { return *animation_; }

  // Identity of this runtime: never 0 and never reused within a process.
  std::uint64_t id() const { return id_; }
  // The process-wide value number `index` (see platform/process_static.h), or nullptr.
  void* static_value(std::size_t index) const { return index < statics_.size() ? statics_[index].get() : nullptr; }
  // Stores it unless one is there already; returns the one stored.
  void* set_static_value(std::size_t index, std::shared_ptr<void> value);

 private:
  double checked_step(double real_seconds);
  void begin_frame_times(double real_seconds);
  void step_behind_cover(double real_seconds);
  void run_main_thread_queue();
  void run_physics_steps();
  void run_motion_steps();

  RuntimeOptions options_;
  std::uint64_t id_;
  Runtime* older_ = nullptr;  // the runtimes alive on this thread, in the order they were made
  Runtime* newer_ = nullptr;
  LogCapture log_;
  Clock clock_;
  float time_scale_ = 1;
  float delta_time_ = 0;
  float unscaled_delta_time_ = 0;

  std::vector<std::shared_ptr<void>> statics_;  // by ProcessStatic index
  std::shared_ptr<Files> files_;
  std::shared_ptr<SettingsStore> settings_;
  std::shared_ptr<Web> web_;
  ScriptedInput input_;
  RandomSource random_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<World> world_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<NavigationSystem> navigation_;
  std::unique_ptr<AnimationSystem> animation_;

  std::vector<std::function<void()>> pollers_;
  std::vector<std::function<void(bool)>> physics_steps_;
  std::vector<std::function<void()>> motion_steps_;
  struct Cover {
    std::function<bool()> in_front;
    std::function<void()> meanwhile;
  };
  std::vector<Cover> covers_;
  std::mutex queue_mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace fps
