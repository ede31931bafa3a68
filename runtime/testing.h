#pragma once
// What a test needs to drive a runtime by hand. The runtime here has no phone behind it
// (sim/testing.h adds the simulated one, for tests of what runs on it):
//
//   BareTestRuntime rt;                 // temporary persistent and streaming folders
//   auto probe = create_object("probe")->add_component<Probe>();
//   rt.step();                          // one frame of 1/60 s
//   rt.advance(3.0);                    // 3 s at 60 frames per second
//   EXPECT_TRUE(rt.log().contains("localcomplete"));

#include <memory>
#include <string>

#include "runtime/runtime.h"

namespace fps {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Captures, quietly, what fps::log writes on this thread while it lives: for tests of parts
// that log without a runtime. Puts the previous capture back when it goes.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  LogCapture& log() { return capture_; }

 private:
  LogCapture capture_;
};

struct TestRuntimeOptions {
  std::string persistent_data_path;   // empty: a temporary folder of the test runtime's own
  std::string streaming_assets_path;  // empty: a temporary folder as well
  std::uint64_t seed = 1;
  // Short time-outs: tests fail fast.
  WebOptions web{.connect_timeout_seconds = 5,
                 .stall_timeout_seconds = 5,
                 .transfer_timeout_seconds = 10,
                 .max_response_bytes = std::size_t{16} * 1024 * 1024};
  bool echo_log = false;           // the capture holds every line; set true to watch them
  std::shared_ptr<Device> device;  // null: none (using the device is then a caught error)
  int screen_width = 1280;         // pixels of the screen the UI is laid out on
  int screen_height = 720;
  SafeArea safe_area;
};

class BareTestRuntime {
 public:
  explicit BareTestRuntime(TestRuntimeOptions options = {});
  ~BareTestRuntime();

  Runtime& runtime() { return *runtime_; }
  Runtime* operator->() { return runtime_.get(); }
  LogCapture& log() { return runtime_->log_capture(); }
  const std::string& persistent_path() const { return persistent_path_; }
  const std::string& streaming_path() const { return streaming_path_; }

  // Steps `frames` frames of `seconds_per_frame` each.
  void step(int frames = 1, double seconds_per_frame = 1.0 / 60);
  // Steps frames at `fps` until `seconds` of real time have passed.
  void advance(double seconds, double fps = 60);
  // Steps frames of 1/60 s until `done` holds or `max_seconds` of real time have passed;
  // returns whether it held. While a web transfer is under way each frame also sleeps a
  // millisecond, giving a loopback server time to answer; otherwise frames run back to back.
  bool run_until(const std::function<bool()>& done, double max_seconds = 10);

 private:
  std::unique_ptr<TempFolder> temp_persistent_;
  std::unique_ptr<TempFolder> temp_streaming_;
  std::string persistent_path_;
  std::string streaming_path_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace fps
