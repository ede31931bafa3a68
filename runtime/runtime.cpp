#include "runtime/runtime.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/process_static.h"
#include "platform/random.h"
#include "platform/scenes.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/web.h"
#include "runtime/animation_system.h"
#include "runtime/audio_system.h"
#include "runtime/disk_files.h"
#include "runtime/navigation_system.h"
#include "runtime/physics_world.h"
#include "runtime/sqlite_settings.h"
#include "runtime/ui_system.h"

namespace fps {
namespace {

// Seconds: the real time one step counts for at most (a phone asleep for a night wakes to
// one long frame), so the real clock stays finite and keeps its resolution.
constexpr double kLongestStep = 86400;

thread_local Runtime* current_runtime = nullptr;
// The newest runtime alive on this thread; each links to the one made before it. When the
// current one goes, the newest survivor takes over, whatever order they are destroyed in.
// A plain pointer, so it outlives static objects that hold runtimes.
thread_local Runtime* newest_runtime = nullptr;
std::atomic<std::uint64_t> next_runtime_id{1};

Runtime& running() {
  FPS_ASSERT(current_runtime != nullptr, "no runtime is running");
  return *current_runtime;
}

// Makes a runtime current for a scope and puts the previous one back afterwards.
class CurrentScope {
 public:
  explicit CurrentScope(Runtime& runtime) : previous_(current_runtime) { runtime.make_current(); }
  ~CurrentScope() {
    if (previous_ != nullptr) previous_->make_current();
  }
  CurrentScope(const CurrentScope&) = delete;
  CurrentScope& operator=(const CurrentScope&) = delete;

 private:
  Runtime* previous_;
};

}  // namespace

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)), id_(next_runtime_id++), random_(options_.seed) {
  older_ = newest_runtime;
  if (older_ != nullptr) older_->newer_ = this;
  newest_runtime = this;
  FPS_ASSERT(!options_.persistent_data_path.empty() || options_.files_backend,
             "RuntimeOptions.persistent_data_path is required when no files backend is given");
  make_current();
  // The backends handed in, or the real ones.
  files_ = options_.files_backend;
  if (!files_) files_ = std::make_shared<DiskFiles>(options_.streaming_assets_path, options_.persistent_data_path);
  settings_ = options_.settings_backend;
  if (!settings_)
    settings_ = std::make_shared<SqliteSettings>(files_->persistent_data_path() + "/" + options_.settings_file);
  web_ = options_.web_backend;
  if (!web_) web_ = std::make_shared<CurlWeb>(options_.web);
  if (auto* curl = dynamic_cast<CurlWeb*>(web_.get())) add_poller([curl] { curl->poll(); });
  scheduler_ = std::make_unique<Scheduler>(clock_);
  world_ = std::make_unique<World>(*scheduler_);
  // A SQLite store writes, between frames, the changes that waited for another program's lock.
  if (auto* sqlite = dynamic_cast<SqliteSettings*>(settings_.get())) add_poller([sqlite] { sqlite->poll(); });
  // UI and audio: a fresh frame of taps and immediate-mode records, the audio clock moved
  // on, and taps routed to buttons first in the physics step (time scale 0 included).
  ui_ = std::make_unique<UiSystem>(options_.screen_width, options_.screen_height, options_.safe_area);
  audio_ = std::make_unique<AudioSystem>();
  add_poller([this] {
    ui_->begin_frame();
    audio_->advance(clock_.real_time);
  });
  add_physics_step([this](bool) { ui_->route_taps(input_.taps()); });
  // Physics after the UI, so the colliders get the taps no button took; then agents move
  // and animators advance, after on_frame.
  physics_ = std::make_unique<PhysicsWorld>(*world_, *ui_);
  navigation_ = std::make_unique<NavigationSystem>();
  animation_ = std::make_unique<AnimationSystem>();
  add_physics_step([this](bool time_running) { physics_->step(time_running); });
  add_motion_step([this] { navigation_->update(delta_time_); });
  add_motion_step([this] { animation_->update(delta_time_, unscaled_delta_time_); });
}

Runtime::~Runtime() {
  {
    CurrentScope scope(*this);
    // Components see the end of the process while every service is still there.
    world_->destroy_all();
    scheduler_->clear();
    world_.reset();
    scheduler_.reset();
    // Moved out first: a value's destructor may still reach another process-wide value.
    auto statics = std::move(statics_);
    statics.clear();
    statics_.clear();
    // Logged here, while this runtime's log is current.
    if (auto* sqlite = dynamic_cast<SqliteSettings*>(settings_.get())) sqlite->finish_writes();
  }
  if (older_ != nullptr) older_->newer_ = newer_;
  if (newer_ != nullptr) newer_->older_ = older_;
  if (newest_runtime == this) newest_runtime = older_;
  if (current_runtime == this) {
    if (newest_runtime == nullptr) {
      current_runtime = nullptr;
      set_log_capture(nullptr);
    } else {
      newest_runtime->make_current();
    }
  }
}

Runtime* Runtime::current() { return current_runtime; }

void Runtime::make_current() {
  current_runtime = this;
  set_log_capture(&log_);
  set_log_echo(options_.echo_log);
}

void Runtime::add_scene(std::string name, SceneBuilder builder) {
  world_->add_scene(std::move(name), std::move(builder));
}

void Runtime::add_poller(std::function<void()> fn) { pollers_.push_back(std::move(fn)); }

void Runtime::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> lock(queue_mutex_);
  queue_.push_back(std::move(fn));
}

void Runtime::add_physics_step(std::function<void(bool)> fn) { physics_steps_.push_back(std::move(fn)); }
void Runtime::add_motion_step(std::function<void()> fn) { motion_steps_.push_back(std::move(fn)); }

void Runtime::add_cover(std::function<bool()> in_front, std::function<void()> meanwhile) {
  covers_.push_back(Cover{std::move(in_front), std::move(meanwhile)});
}

bool Runtime::covered() const {
  return std::any_of(covers_.begin(), covers_.end(), [](const Cover& cover) { return cover.in_front(); });
}

void Runtime::set_time_scale(float scale) {
  char text[32];
  if (!std::isfinite(scale)) {
    // An infinite scale would make the clocks infinite for good.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
    log(std::string("set_time_scale(") + text + ") refused: not a finite number");
    return;
  }
  scale = std::max(0.0f, scale);
  if (scale == time_scale_) return;
  time_scale_ = scale;
  std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
  log(std::string("time scale: ") + text);
}

SettingsStore& Runtime::settings() { return *settings_; }
Files& Runtime::files() { return *files_; }

Device& Runtime::device() {
  FPS_ASSERT(options_.device != nullptr, "the runtime was made without a device");
  return *options_.device;
}

// One frame, in the fixed order every component relies on.
void Runtime::step(double real_seconds) {
  CurrentScope scope(*this);
  // The app behind another activity gets no frame, as on a phone.
  if (covered()) {
    step_behind_cover(real_seconds);
    return;
  }
  // (a) This frame's times, from the time scale as it stands now.
  begin_frame_times(real_seconds);
  input_.begin_frame();
  // (b) What finished elsewhere: web transfers, SDK events.
  run_main_thread_queue();
  // (c) on_started for components that became live before this frame.
  world_->run_starts();
  // (d) The physics step: trigger contacts (only while game time runs) and taps.
  run_physics_steps();
  // (e) on_frame for every live component, then navigation agents and animators.
  world_->run_frame_callbacks();
  run_motion_steps();
  // (f) Timed calls that are due.
  scheduler_->run_due_timed_calls();
  // (g) Waiting routines whose wait is over.
  scheduler_->resume_due_routines();
  // (h) The immediate-mode UI pass.
  world_->run_gui_callbacks();
  // (i) Deferred destroys, then the scene loads and unloads asked for in this frame.
  world_->end_of_frame();
}

double Runtime::checked_step(double real_seconds) {
  if (!std::isfinite(real_seconds) || real_seconds < 0) {
    // An infinite step would make the clocks infinite for good: the frame counts as 0 s.
    char text[32];
    std::snprintf(text, sizeof text, "%g", real_seconds);
    log(std::string("step of ") + text + " s refused: the frame counts as 0 s");
    real_seconds = 0;
  } else if (real_seconds > kLongestStep) {
    // Two steps near the largest double would still make the real clock infinite, and then
    // every real-time wait would end at once: a step counts for a day at most.
    char text[96];
    std::snprintf(text, sizeof text, "step of %g s cut to %g s: the longest step is a day", real_seconds, kLongestStep);
    log(text);
    real_seconds = kLongestStep;
  }
  return real_seconds;
}

void Runtime::step_behind_cover(double real_seconds) {
  // Only the real clock goes on; no game time passes, so the next frame's times are its own.
  clock_.real_time += checked_step(real_seconds);
  unscaled_delta_time_ = 0;
  delta_time_ = 0;
  // Taps and keys of this step went to the activity in front.
  input_.begin_frame();
  audio_->hold(clock_.real_time);
  for (std::size_t i = 0; i < covers_.size(); ++i) {
    if (covers_[i].meanwhile) covers_[i].meanwhile();
  }
}

void Runtime::begin_frame_times(double real_seconds) {
  real_seconds = checked_step(real_seconds);
  unscaled_delta_time_ = static_cast<float>(std::min<double>(real_seconds, options_.max_step));
  // In double, and kept finite: a huge scale must not overflow the float frame time.
  delta_time_ = static_cast<float>(std::min<double>(double{unscaled_delta_time_} * time_scale_, FLT_MAX));
  clock_.game_time += delta_time_;
  clock_.real_time += real_seconds;
  // Frozen time is a scale of 0, not a frame of 0 s: a zero-second step still runs what is due.
  clock_.game_time_runs = time_scale_ > 0;
  ++clock_.frame;
}

void Runtime::run_main_thread_queue() {
  // By index: a poller may register another (a simulated SDK made on first use).
  for (std::size_t i = 0; i < pollers_.size(); ++i) pollers_[i]();
  std::vector<std::function<void()>> work;
  {
    std::lock_guard<std::mutex> lock(queue_mutex_);
    work.swap(queue_);
  }
  for (auto& fn : work) fn();
}

void Runtime::run_physics_steps() {
  for (auto& physics_step : physics_steps_) physics_step(clock_.game_time_runs);
}

void Runtime::run_motion_steps() {
  for (auto& motion_step : motion_steps_) motion_step();
}

// ---------------------------------------------------------------------------------------------
// The free functions of platform/: they reach the running runtime.

void* Runtime::set_static_value(std::size_t index, std::shared_ptr<void> value) {
  if (index >= statics_.size()) statics_.resize(index + 1);
  if (!statics_[index]) statics_[index] = std::move(value);
  return statics_[index].get();
}

namespace detail {
std::size_t next_process_static_index() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed);
}
void* process_static_value(std::size_t index) { return running().static_value(index); }
void* set_process_static_value(std::size_t index, std::shared_ptr<void> value) {
  return running().set_static_value(index, std::move(value));
}
}  // namespace detail

World& current_world() { return running().world(); }

SettingsStore& settings() { return running().settings(); }
Files& files() { return running().files(); }
Web& web() { return running().web(); }
Device& device() { return running().device(); }
bool activity_in_front() { return running().covered(); }
Input& input() { return running().input(); }

float delta_time() { return running().delta_time(); }
float unscaled_delta_time() { return running().unscaled_delta_time(); }
double game_time() { return running().game_time(); }
double real_time() { return running().real_time(); }
float time_scale() { return running().time_scale(); }
void set_time_scale(float scale) { running().set_time_scale(scale); }
long frame_count() { return running().frame_count(); }

float random_range(float min, float max) { return running().random().range(min, max); }
int random_range(int min, int max) { return running().random().range(min, max); }

void load_scene(int build_index, LoadSceneMode mode) { running().world().request_load(build_index, mode); }
void load_scene(const std::string& name, LoadSceneMode mode) { running().world().request_load(name, mode); }
void unload_scene(const std::string& name) { running().world().request_unload(name); }
std::string active_scene_name() { return running().world().active_scene_name(); }
int active_scene_build_index() { return running().world().active_scene_build_index(); }
bool is_scene_loaded(const std::string& name) { return running().world().is_scene_loaded(name); }
int scene_count_in_build() { return running().world().scene_count(); }

Ref<SceneObject> create_object(const std::string& name, const Ref<SceneObject>& parent) {
  return running().world().create_object(name, parent.get());
}
Ref<SceneObject> instantiate(const Template& templ, Vec3 position, Quat rotation, const Ref<SceneObject>& parent) {
  return running().world().instantiate(templ, position, rotation, parent.get());
}
void destroy(const Ref<SceneObject>& object) {
  if (SceneObject* o = object.get()) o->world().destroy(*o);
}
void dont_destroy_on_load(const Ref<SceneObject>& object) {
  if (SceneObject* o = object.get()) o->world().keep_across_loads(*o);
}
Ref<SceneObject> find_object(const std::string& name) { return running().world().find_object(name); }
std::vector<Ref<SceneObject>> find_objects_with_tag(const std::string& tag) {
  return running().world().find_objects_with_tag(tag);
}

}  // namespace fps
