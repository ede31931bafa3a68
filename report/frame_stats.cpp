#include "report/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace fps::app {
namespace {

constexpr double kOneSixtieth = 1.0 / 60;
// A frame of exactly 1/60 s measured with a little jitter is not over it.
constexpr double kOverSlack = 0.0005;

// To `decimals` places; dividing by a power of ten keeps 43.3 from printing as 43.300000000000004.
double rounded(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

}  // namespace

long long FrameStats::step_of(double seconds) const {
  return std::llround(seconds * (window_ ? 1e5 : 1e6));  // 0.01 ms, or 1 µs
}

double FrameStats::reported(long long step) const {
  // As rounded() writes it: milliseconds to 2 places in a window, microseconds headless.
  return window_ ? static_cast<double>(step) / 100 : static_cast<double>(step);
}

void FrameStats::add(double real_time, double seconds) {
  seconds = std::max(0.0, seconds);
  ++samples_;
  total_seconds_ += seconds;
  over_one_sixtieth_ += seconds > kOneSixtieth + kOverSlack;
  ++counts_[step_of(seconds)];
  if (!series_.empty() && in_last_ < per_point_) {
    series_.back().largest = std::max(series_.back().largest, seconds);
    ++in_last_;
    return;
  }
  if (series_.size() == kSeriesPoints) {
    // Every point is whole and their number even: pairs become one point of twice the stretch.
    static_assert(kSeriesPoints % 2 == 0);
    std::vector<Point> halved;
    halved.reserve(kSeriesPoints / 2);
    for (std::size_t i = 0; i < series_.size(); i += 2) {
      halved.push_back({series_[i].time, std::max(series_[i].largest, series_[i + 1].largest)});
    }
    series_ = std::move(halved);
    per_point_ *= 2;
  }
  series_.push_back({real_time, seconds});
  in_last_ = 1;
}

nlohmann::json FrameStats::section(long frame_count) const {
  // Nearest rank over the counted steps: the same as over the sorted samples, rounded.
  auto at = [&](double share) -> double {
    if (samples_ == 0) return 0;
    const double rank =
        std::clamp(std::ceil(share * static_cast<double>(samples_)), 1.0, static_cast<double>(samples_));
    long seen = 0;
    for (const auto& [step, count] : counts_) {
      seen += count;
      if (static_cast<double>(seen) >= rank) return reported(step);
    }
    return reported(counts_.rbegin()->first);
  };
  const double max = counts_.empty() ? 0 : reported(counts_.rbegin()->first);
  const double scale = window_ ? 1e3 : 1e6;
  const int decimals = window_ ? 2 : 0;

  nlohmann::json series = nlohmann::json::array();
  for (const Point& point : series_)
    series.push_back({rounded(point.time, 3), rounded(point.largest * scale, decimals)});

  if (!window_) {
    return {{"count", frame_count},
            {"window", false},
            {"steps", samples_},
            {"step_cpu_us", {{"p50", at(0.5)}, {"p99", at(0.99)}, {"max", max}}},
            {"series", std::move(series)}};
  }
  return {{"count", frame_count},
          {"window", true},
          {"drawn", samples_},
          {"frames_per_second", total_seconds_ > 0
                                    ? nlohmann::json(rounded(static_cast<double>(samples_) / total_seconds_, 1))
                                    : nlohmann::json(nullptr)},
          {"frame_ms", {{"p50", at(0.5)}, {"p95", at(0.95)}, {"p99", at(0.99)}, {"max", max}}},
          {"over_one_sixtieth", over_one_sixtieth_},
          {"series", std::move(series)}};
}

}  // namespace fps::app
