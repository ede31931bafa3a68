#include "report/ads_report.h"

#include "report/report_subject.h"
#include "report/session_report.h"
#include "platform/process_static.h"
#include "platform/time.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {

void MomentTally::start() {
  if (token_ != 0) return;
  token_ = PlacementWatch::moment_called->subscribe([this](const MomentCall& call) { count(call); });
}

void MomentTally::count(const MomentCall& call) {
  MomentCounts& counts = counts_[static_cast<std::size_t>(call.moment)];
  ++counts.calls;
  const std::string shown = call.suppressed ? "off" : call.shown.empty() ? "none" : call.shown;
  events_.push_back(MomentEvent{real_time(), call.moment, shown, call.fallback});
  if (call.suppressed) {
    ++counts.suppressed;
    return;
  }
  counts.fallbacks += call.fallback;
  ++counts.shows[shown];
}

MomentTally& moment_tally() {
  static ProcessStatic<MomentTally> tally;
  return tally.get();
}

namespace {

nlohmann::json rate(int part, int whole) {
  if (whole <= 0) return nullptr;
  return static_cast<double>(part) / whole;
}

}  // namespace

nlohmann::json ads_section() {
  const SimAdExchange& exchange = ad_exchange();
  nlohmann::json networks = nlohmann::json::object();
  for (int n = 0; n < kAdNetworkCount; ++n) {
    const auto network = static_cast<AdNetwork>(n);
    nlohmann::json formats = nlohmann::json::object();
    for (AdFormat format : kAdFormats) {
      const FormatBook& book = exchange.book(network, format);
      if (book.requests == 0 && book.shows == 0) continue;
      formats[format_name(format)] = {{"requests", book.requests}, {"fills", book.fills},
                                      {"failures", book.failures}, {"shows", book.shows},
                                      {"clicks", book.clicks},     {"rewards", book.rewards},
                                      {"fill_rate", rate(book.fills, book.requests)}};
    }
    networks[network_key(network)] = std::move(formats);
  }
  nlohmann::json moments = nlohmann::json::object();
  nlohmann::json placements = nlohmann::json::object();
  const MomentTally& tally = moment_tally();
  for (int m = 0; m < kAdMomentCount; ++m) {
    const auto moment = static_cast<AdMoment>(m);
    const MomentCounts& counts = tally.counts(moment);
    const int walked = counts.calls - counts.suppressed;
    const auto none = counts.shows.find("none");
    const int shown = walked - (none == counts.shows.end() ? 0 : none->second);
    moments[moment_name(moment)] = {{"calls", counts.calls},
                                    {"suppressed", counts.suppressed},
                                    {"shows", nlohmann::json(counts.shows)}};
    placements[moment_name(moment)] = {{"walked", walked},
                                       {"shown", shown},
                                       {"fallbacks", counts.fallbacks},
                                       {"fill_rate", rate(shown, walked)}};
  }
  nlohmann::json timeline = nlohmann::json::array();
  for (const MomentEvent& event : tally.events()) {
    timeline.push_back({{"time", event.real_time},
                        {"moment", moment_name(event.moment)},
                        {"shown", event.shown},
                        {"fallback", event.fallback}});
  }
  nlohmann::json impressions = nlohmann::json::array();
  for (const AdShow& show : exchange.shown()) {
    impressions.push_back({{"time", show.real_time}, {"network", network_key(show.network)}, {"format", kind_name(show.kind)}});
  }
  return {{"networks", std::move(networks)},
          {"moments", std::move(moments)},
          {"placements", std::move(placements)},
          {"timeline", std::move(timeline)},
          {"impressions", std::move(impressions)}};
}

void add_ads_section(SessionReport& report) {
  report.add("ads", [](ReportSubject& session) {
    session.runtime().make_current();
    return ads_section();
  });
}

}  // namespace fps::app
