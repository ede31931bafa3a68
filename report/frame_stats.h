#pragma once
// The report's "frames": how smooth a session ran. In a window each sample is a frame's time
// on screen (from one frame's start to the next); headless it is the CPU time of one
// simulation step, since there is nothing on screen to be smooth.
//
//   window:   "frames": { "count": 9361, "window": true, "drawn": 9360, "frames_per_second": 59.8,
//                         "frame_ms": { "p50": 16.7, "p95": 17.9, "p99": 24.1, "max": 80.2 },
//                         "over_one_sixtieth": 112, "series": [[0.0, 16.7], ...] }
//   headless: "frames": { "count": 36000, "window": false, "steps": 36000,
//                         "step_cpu_us": { "p50": 210, "p99": 1900, "max": 5200 }, "series": [...] }
//
// "series" is the plot: (real seconds, the largest sample of that stretch) in at most
// kSeriesPoints points, so a slow frame stays visible however long the session. Wall-clock
// figures: they differ from run to run, but for "count", every frame the runtime ran.
//
// Memory stays flat however long the session: the samples are counted by their value as
// reported (0.01 ms in a window, 1 µs headless), so the percentiles are those of every sample
// without keeping them, and the series' stretches double in length when its points run out.

#include <cstddef>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

namespace fps::app {

class FrameStats {
 public:
  static constexpr std::size_t kSeriesPoints = 600;

  explicit FrameStats(bool window) : window_(window) {}
  // One frame: the real clock after it and its sample in seconds (frame time or step CPU time).
  void add(double real_time, double seconds);
  // `frame_count`: every frame the runtime ran, timed or not.
  nlohmann::json section(long frame_count) const;

 private:
  struct Point {
    double time;     // real clock of the stretch's first sample
    double largest;  // seconds
  };

  // A sample in the report's unit and precision (a whole number of 0.01 ms or of 1 µs).
  long long step_of(double seconds) const;
  // That step as the report writes it.
  double reported(long long step) const;

  bool window_;
  long samples_ = 0;
  double total_seconds_ = 0;
  long over_one_sixtieth_ = 0;
  std::map<long long, long> counts_;  // samples by step
  std::vector<Point> series_;         // at most kSeriesPoints
  std::size_t per_point_ = 1;         // samples a point of the series stands for
  std::size_t in_last_ = 0;           // samples in the last point so far
};

}  // namespace fps::app
