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

#include <cstddef>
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
  bool window_;
  std::vector<double> times_;    // real clock per sample
  std::vector<double> samples_;  // seconds
};

// The value below which `share` (0..1) of the sorted samples lie (nearest rank); 0 when empty.
double percentile(const std::vector<double>& sorted, double share);

}  // namespace fps::app
