/*
 * Charges each frame's whole length to the network and position of every visible banner, and sums
 * the positions for the report.
 */
#include "report/banner_clock.h"

#include "sim/ads/ad_exchange.h"

namespace fps::app {

void BannerClock::sample(double frame_seconds) {
  for (const BannerAd& banner : ad_exchange().banners()) {
    // Two visible banners in one position both add, so seconds can exceed elapsed time.
    if (banner.visible) seconds_[network_key(banner.network)][banner.position] += frame_seconds;
  }
}

nlohmann::json BannerClock::section() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [network, positions] : seconds_) {
    double total = 0;
    for (const auto& [position, seconds] : positions) total += seconds;
    out[network] = {{"seconds", total}, {"positions", positions}};
  }
  return out;
}

}  // namespace fps::app
