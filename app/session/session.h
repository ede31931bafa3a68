#pragma once
// One headless session of the game: a runtime on the simulated phone, stepped a fixed
// 1/60 s at a time as fast as the machine allows, driven by a script, writing the session
// log and, at the end, the session report.
//
// A network's full-screen ad stands in front of the game as on a phone: while one is up the
// runtime runs no frame, and the script's input reaches the ad: `tap`, `tap-object` and a
// headless `click` log "script: tap on the ad" and press nothing, `back` closes the ad, the
// player's commands log "script: the ad takes the input" (their frames still run).
//
// Determinism: every log line is stamped with the runtime's clock, never the wall clock,
// and web requests are finished in lockstep with the frames (each one started in a frame
// is complete before the next frame begins), so the same seed, script and data folder give
// the same log whatever the machine's speed. A window's frames never wait for the network,
// as a phone's do not: there the transfers move on once a frame.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scenes/scene_list.h"
#include "app/session/frame_driver.h"
#include "app/session/game_options.h"
#include "app/session/script.h"
#include "app/session/session_control.h"
#include "app/session/session_log.h"
#include "platform/fpskit.h"
#include "report/report_subject.h"
#include "runtime/runtime.h"
#include "sim/sim_device.h"

namespace fps::app {

// Why the session ended.
enum class SessionEnd {
  Running,       // not yet
  DeviceQuit,    // the game asked the phone to quit
  ScriptQuit,    // the script's quit command
  ScriptEnd,     // the last command ran
  TimeLimit,     // the real-clock limit was reached
  AutoplayDone,  // the auto-player played the level runs it was asked for
  WindowClosed,  // the person closed the window
};
const char* session_end_name(SessionEnd end);

struct SessionSetup {
  std::uint64_t seed = 1;
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string data_dir;      // must be given
  std::string assets_dir;    // streaming assets
  double max_seconds = 600;  // real clock
  std::string first_scene;   // empty: build index 0
  // When the session began, for its wall time (the process's start, before the window opens).
  std::chrono::steady_clock::time_point wall_start = std::chrono::steady_clock::now();
  int screen_width = 1280;  // pixels of the screen the UI is laid out on
  int screen_height = 720;
  SafeArea safe_area;  // pixels of each edge buttons keep clear of
};

class Session final : public SessionControl, public ReportSubject {
 public:
  // Builds the runtime and the build list; the first scene loads in the first frame.
  // `log` receives the stamped lines and must outlive the session.
  Session(const SessionSetup& setup, std::vector<SceneEntry> scenes, std::ostream& log);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // Runs the script's commands in order, then ends (ScriptEnd) unless something ended the
  // session on the way.
  void run_script(const Script& script, const CommandTable& commands);
  // Runs frames until the game quits or the time limit (a session without a script).
  void run_until_end();

  SessionEnd end() const { return end_; }
  bool ended() const { return end_ != SessionEnd::Running; }
  // --- ReportSubject
  Runtime& runtime() override { return *runtime_; }
  SimDevice& device() override { return *device_; }
  const std::vector<SceneLoad>& scene_loads() const override { return scene_loads_; }
  long log_lines() const override { return log_.lines_written(); }
  const WebJournal& web_journal() const override { return *journal_; }
  // From the setup's wall_start to now: the session's whole wall time.
  double wall_seconds() const override;
  bool ended_by_quit() const override { return end_ == SessionEnd::DeviceQuit || end_ == SessionEnd::ScriptQuit; }
  const char* ended_by() const override { return session_end_name(end_); }

  // Runs after every frame (once its web requests are done and its log lines written).
  void add_frame_observer(std::function<void(Session&)> observer) { frame_observers_.push_back(std::move(observer)); }
  // Hears every log line as it is written: the real clock and the text without its stamp.
  void set_log_observer(std::function<void(double, const std::string&)> observer) {
    log_.set_line_observer(std::move(observer));
  }
  // While set, `wait` hands its time to the driver (the auto-player), which must run frames
  // until the real clock reaches the time it is given. Waits the driver itself makes are
  // plain frames.
  void set_wait_driver(std::function<void(double until)> driver) { wait_driver_ = std::move(driver); }

  // --- SessionControl
  void run_frames(long frames) override;
  void run_seconds(double seconds) override;
  void tap_button(const std::string& name) override;
  void press_back() override;
  void set_connectivity(NetworkReachability reachability) override;
  void dump_ui() override;
  void dump_ui_rects() override;
  void quit() override;
  // The auto-player's runs are done: the session ends (AutoplayDone).
  void end_autoplay() { end_ = SessionEnd::AutoplayDone; }
  void move_player(float forward, float right, double seconds) override;
  void turn_player(float yaw, float pitch) override;
  void aim_at(const std::string& name) override;
  void fire() override;
  void tap_object(const std::string& name) override;
  void screenshot(const std::string& path) override;
  void click(float x, float y) override;
  void press_key(const std::string& name) override;
  void touch_down(int id, float x, float y) override;
  void touch_move(int id, float x, float y) override;
  void touch_up(int id) override;
  void dump_player() override;

  // Hands the frames to a driver (the window): each frame then covers the real time the
  // driver measures, with its input before and its drawing after. Null: headless.
  void set_frame_driver(std::unique_ptr<FrameDriver> driver) { driver_ = std::move(driver); }
  bool windowed() const { return driver_ != nullptr; }
  // The last frame's wall time: in a window from the start of the frame before it to its
  // own (what a person saw), headless the CPU time of its simulation step.
  double last_frame_seconds() const { return last_frame_seconds_; }
  const FrameDriver* frame_driver() const { return driver_.get(); }

  static constexpr double kFrameSeconds = 1.0 / 60;

 private:
  void step();  // one frame, then the end checks
  // Logs "script: <what>" and answers true when a full-screen ad takes the input.
  bool ad_takes(const char* what);
  void finish_web_requests();  // lockstep web: see the header comment
  void drain_log();
  void record_load(const std::string& name, int index);
  void touch(TouchEvent::Phase phase, int id, Vec2 reference);
  FpsPlayer* player();  // the live player's kit, or nullptr (logged)
  Ref<SceneObject> nearest_named(const std::string& name, Vec3 from);

  SessionSetup setup_;
  std::shared_ptr<SimDevice> device_;
  std::shared_ptr<CurlWeb> web_;         // the runtime's web backend, made here to poll it directly
  std::shared_ptr<WebJournal> journal_;  // what the runtime sees of web_: it notes each request
  std::vector<std::function<void(Session&)>> frame_observers_;
  std::function<void(double)> wait_driver_;
  bool driving_ = false;  // inside the wait driver
  std::unique_ptr<Runtime> runtime_;
  SessionLog log_;
  std::vector<SceneLoad> scene_loads_;
  SessionEnd end_ = SessionEnd::Running;
  std::optional<std::chrono::steady_clock::time_point> last_frame_start_;
  double last_frame_seconds_ = 0;
  std::unique_ptr<FrameDriver> driver_;
  std::map<int, Vec2> fingers_;  // the script's fingers that are down, at reference points
};

}  // namespace fps::app
