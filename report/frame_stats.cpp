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

double percentile(const std::vector<double>& sorted, double share) {
  if (sorted.empty()) return 0;
  const double rank = std::ceil(share * static_cast<double>(sorted.size()));
  const std::size_t index = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size()))) - 1;
  return sorted[index];
}

void FrameStats::add(double real_time, double seconds) {
  times_.push_back(real_time);
  samples_.push_back(std::max(0.0, seconds));
}

nlohmann::json FrameStats::section(long frame_count) const {
  std::vector<double> sorted = samples_;
  std::sort(sorted.begin(), sorted.end());
  // Milliseconds in a window, microseconds headless.
  const double scale = window_ ? 1e3 : 1e6;
  const int decimals = window_ ? 2 : 0;
  auto at = [&](double share) { return rounded(percentile(sorted, share) * scale, decimals); };
  const double max = sorted.empty() ? 0 : rounded(sorted.back() * scale, decimals);

  nlohmann::json series = nlohmann::json::array();
  const std::size_t per_point = std::max<std::size_t>(1, (samples_.size() + kSeriesPoints - 1) / kSeriesPoints);
  for (std::size_t first = 0; first < samples_.size(); first += per_point) {
    const std::size_t last = std::min(samples_.size(), first + per_point);
    const double largest = *std::max_element(samples_.begin() + static_cast<std::ptrdiff_t>(first),
                                             samples_.begin() + static_cast<std::ptrdiff_t>(last));
    series.push_back({rounded(times_[first], 3), rounded(largest * scale, decimals)});
  }

  if (!window_) {
    return {{"count", frame_count},
            {"window", false},
            {"steps", samples_.size()},
            {"step_cpu_us", {{"p50", at(0.5)}, {"p99", at(0.99)}, {"max", max}}},
            {"series", std::move(series)}};
  }
  double total = 0;
  for (double s : samples_) total += s;
  const long over =
      std::count_if(samples_.begin(), samples_.end(), [](double s) { return s > kOneSixtieth + kOverSlack; });
  return {{"count", frame_count},
          {"window", true},
          {"drawn", samples_.size()},
          {"frames_per_second", total > 0 ? nlohmann::json(rounded(static_cast<double>(samples_.size()) / total, 1))
                                          : nlohmann::json(nullptr)},
          {"frame_ms", {{"p50", at(0.5)}, {"p95", at(0.95)}, {"p99", at(0.99)}, {"max", max}}},
          {"over_one_sixtieth", over},
          {"series", std::move(series)}};
}

}  // namespace fps::app
