/*
 * Gives tests a runtime with its own folders, captured logs and hand-driven frames. A bare test
 * runtime makes a temporary folder for each data path the options leave empty, then builds the
 * runtime on those paths. Time moves only through step calls, with a frame length the caller picks
 * or a fixed 1/60 second while waiting on a condition.
 */
#include "runtime/testing.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/result.h"

namespace fps {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "fps-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's in place, so it needs the string's own mutable
  // buffer.
  char* made = ::mkdtemp(pattern.data());
  FPS_ASSERT(made != nullptr, "cannot create a temporary folder");
  path_ = made;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken away its own rights to a folder inside: give them back first.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory(ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

ScopedLogCapture::ScopedLogCapture() {
  set_log_capture(&capture_);
  set_log_echo(false);
}

// Captures do not nest: an outer ScopedLogCapture is not restored here.
ScopedLogCapture::~ScopedLogCapture() {
  // Back to the running runtime's capture, or none.
  if (Runtime* runtime = Runtime::current()) {
    runtime->make_current();
  } else {
    set_log_capture(nullptr);
    set_log_echo(true);
  }
}

BareTestRuntime::BareTestRuntime(TestRuntimeOptions options) {
  persistent_path_ = options.persistent_data_path;
  if (persistent_path_.empty()) {
    temp_persistent_ = std::make_unique<TempFolder>();
    persistent_path_ = temp_persistent_->path();
  }
  streaming_path_ = options.streaming_assets_path;
  if (streaming_path_.empty()) {
    temp_streaming_ = std::make_unique<TempFolder>();
    streaming_path_ = temp_streaming_->path();
  }
  RuntimeOptions runtime_options;
  runtime_options.persistent_data_path = persistent_path_;
  runtime_options.streaming_assets_path = streaming_path_;
  runtime_options.seed = options.seed;
  runtime_options.web = options.web;
  runtime_options.device = std::move(options.device);
  runtime_options.echo_log = options.echo_log;
  runtime_options.screen_width = options.screen_width;
  runtime_options.screen_height = options.screen_height;
  runtime_options.safe_area = options.safe_area;
  runtime_ = std::make_unique<Runtime>(std::move(runtime_options));
}

// Ends the runtime while the temporary folders it was given still exist.
BareTestRuntime::~BareTestRuntime() { runtime_.reset(); }

void BareTestRuntime::step(int frames, double seconds_per_frame) {
  for (int i = 0; i < frames; ++i) runtime_->step(seconds_per_frame);
}

void BareTestRuntime::advance(double seconds, double fps) {
  // Part frames round up: 0.025 s at 60 fps is 1.5, so 2 frames. The small subtraction absorbs
  // floating-point excess: 0.07 * 100 gives slightly over 7, which would otherwise become 8.
  long frames = std::lround(std::ceil(seconds * fps - 1e-9));
  for (long i = 0; i < frames; ++i) runtime_->step(1.0 / fps);
}

bool BareTestRuntime::run_until(const std::function<bool()>& done, double max_seconds) {
  // The limit is real time, not stepped time, so the number of frames run varies.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(max_seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    runtime_->step(1.0 / 60);
    if (runtime_->web().in_flight() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace fps
