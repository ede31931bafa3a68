/*
 * Builds the "ads" part of a session report from two sources: the exchange's books per network and
 * format, and a tally of moment calls. The tally only knows calls made after it was started, while
 * the books are read at the time the section is built.
 */
#include "app/ads_report.h"

#include "app/session.h"
#include "app/session_report.h"
#include "platform/process_static.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {

void MomentTally::start() {
  // The token doubles as the "already subscribed" mark; a second subscription would count each
  // call twice.
  if (token_ != 0) return;
  token_ = PlacementWatch::moment_called->subscribe([this](const MomentCall& call) { count(call); });
}

void MomentTally::count(const MomentCall& call) {
  MomentCounts& counts = counts_[static_cast<std::size_t>(call.moment)];
  ++counts.calls;
  if (call.suppressed) {
    ++counts.suppressed;
    return;
  }
  // Suppressed calls returned above, so for each moment calls equals suppressed plus the sum of
  // shows, with "none" counting calls that showed nothing.
  ++counts.shows[call.shown.empty() ? "none" : call.shown];
}

MomentTally& moment_tally() {
  static ProcessStatic<MomentTally> tally;
  return tally.get();
}

nlohmann::json ads_section() {
  const SimAdExchange& exchange = ad_exchange();
  nlohmann::json networks = nlohmann::json::object();
  for (int n = 0; n < kAdNetworkCount; ++n) {
    const auto network = static_cast<AdNetwork>(n);
    nlohmann::json formats = nlohmann::json::object();
    for (AdFormat format : kAdFormats) {
      const FormatBook& book = exchange.book(network, format);
      // Formats without requests or shows are skipped, but their network still appears, with an
      // empty object if nothing is left.
      if (book.requests == 0 && book.shows == 0) continue;
      formats[format_name(format)] = {{"requests", book.requests}, {"fills", book.fills},
                                      {"failures", book.failures}, {"shows", book.shows},
                                      {"clicks", book.clicks},     {"rewards", book.rewards}};
    }
    networks[network_key(network)] = std::move(formats);
  }
  nlohmann::json moments = nlohmann::json::object();
  const MomentTally& tally = moment_tally();
  for (int m = 0; m < kAdMomentCount; ++m) {
    const auto moment = static_cast<AdMoment>(m);
    const MomentCounts& counts = tally.counts(moment);
    moments[moment_name(moment)] = {{"calls", counts.calls},
                                    {"suppressed", counts.suppressed},
                                    {"shows", nlohmann::json(counts.shows)}};
  }
  return {{"networks", std::move(networks)}, {"moments", std::move(moments)}};
}

void add_ads_section(SessionReport& report) {
  report.add("ads", [](Session& session) {
    // Must come before ads_section(), which takes no session and reads the exchange and tally
    // through global accessors.
    session.runtime().make_current();
    return ads_section();
  });
}

}  // namespace fps::app
