/*
 * Works out what each ad placement call led to and turns the results, with the exchange's own
 * books, into JSON. A call arrives as two events: open() notes how long the exchange's list of
 * shows is, and count() examines what was added since. count() fills the counters, the timeline
 * and the map from show to moment, which ads_section() later only reads. start() must run before
 * the calls that are to be counted.
 */
#include "report/ads_report.h"

#include "platform/process_static.h"
#include "platform/time.h"
#include "report/report_subject.h"
#include "report/session_report.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {

// Three walked calls with one recorded under "none" give 2. The key is absent until some call
// shows nothing, hence the find().
int MomentCounts::shown() const {
  const auto none = shows.find("none");
  return walked() - (none == shows.end() ? 0 : none->second);
}

void MomentTally::start() {
  // A non-zero token marks the subscriptions as made; subscribing again would count every call
  // twice.
  if (token_ != 0) return;
  open_token_ = PlacementWatch::moment_opened->subscribe([this](const MomentCall& call) { open(call); });
  token_ = PlacementWatch::moment_called->subscribe([this](const MomentCall& call) { count(call); });
}

// A stack lets one moment open inside another: the last one opened is the first that count() pops.
void MomentTally::open(const MomentCall&) { open_shows_.push_back(ad_exchange().shown().size()); }

void MomentTally::count(const MomentCall& call) {
  const std::vector<AdShow>& shows = ad_exchange().shown();
  // Without a recorded opening, as for a call already under way when start() ran, the range stays
  // empty and no ad is credited.
  std::size_t first = shows.size();
  if (!open_shows_.empty()) {
    first = open_shows_.back();
    open_shows_.pop_back();
  }
  MomentEvent event{real_time(), call.moment,   call.shown.empty() ? "none" : call.shown,
                    "none",      call.fallback, call.skipped_platform};
  if (call.suppressed || call.skipped_platform) event.believed = "off";
  if (event.believed == "off" || event.believed == "busy") {
    event.shown = event.believed;
  } else {
    // What the market put on screen while the call ran: its first full-screen ad.
    for (std::size_t i = first; i < shows.size(); ++i) {
      if (shows[i].kind != AdKind::Interstitial && shows[i].kind != AdKind::RewardedVideo) continue;
      if (event.shown == "none") event.shown = network_key(shows[i].network);
      // emplace keeps the first entry, and a nested call is counted before the one around it. If
      // both opened with 4 shows listed and show 4 then appears, it stays with the inner moment,
      // though the outer event names its network too.
      show_moments_.emplace(i, call.moment);
    }
    // The house card is the game's own screen, not the market's: the walk opened it.
    if (event.shown == "none" && event.believed == "myinster") event.shown = "myinster";
  }

  MomentCounts& counts = counts_[static_cast<std::size_t>(call.moment)];
  ++counts.calls;
  // Each call takes one branch, so a suppressed call that also has skipped_platform set counts as
  // suppressed. Suppressed, skipped and busy calls never reach the shows map.
  if (call.suppressed) {
    ++counts.suppressed;
  } else if (call.skipped_platform) {
    ++counts.skipped_platform;
  } else if (event.shown == "busy") {
    ++counts.busy;
  } else {
    counts.fallbacks += event.fallback && event.shown != "none";
    counts.missed += event.missed();
    ++counts.shows[event.shown];
  }
  events_.push_back(std::move(event));
}

MomentTally& moment_tally() {
  static ProcessStatic<MomentTally> tally;
  return tally.get();
}

namespace {

nlohmann::json rate(int part, int whole) {
  // Null keeps "nothing was asked" apart from a true rate of 0, and avoids dividing by zero.
  if (whole <= 0) return nullptr;
  return static_cast<double>(part) / whole;
}

}  // namespace

nlohmann::json book_json(const FormatBook& book) {
  return {{"requests", book.requests}, {"fills", book.fills},
          {"failures", book.failures}, {"shows", book.shows},
          {"clicks", book.clicks},     {"rewards", book.rewards},
          {"seconds", book.seconds},   {"fill_rate", rate(book.fills, book.requests)}};
}

nlohmann::json books_json(const SimAdExchange& exchange) {
  nlohmann::json networks = nlohmann::json::object();
  for (int n = 0; n < kAdNetworkCount; ++n) {
    const auto network = static_cast<AdNetwork>(n);
    nlohmann::json formats = nlohmann::json::object();
    for (AdFormat format : kAdFormats) {
      const FormatBook& book = exchange.book(network, format);
      // A format without requests or shows is left out, but its network still gets an entry,
      // possibly an empty object.
      if (book.requests == 0 && book.shows == 0) continue;
      formats[format_name(format)] = book_json(book);
    }
    networks[network_key(network)] = std::move(formats);
  }
  return networks;
}

nlohmann::json ads_section() {
  const SimAdExchange& exchange = ad_exchange();
  nlohmann::json networks = books_json(exchange);
  nlohmann::json moments = nlohmann::json::object();
  nlohmann::json placements = nlohmann::json::object();
  const MomentTally& tally = moment_tally();
  for (int m = 0; m < kAdMomentCount; ++m) {
    const auto moment = static_cast<AdMoment>(m);
    const MomentCounts& counts = tally.counts(moment);
    moments[moment_name(moment)] = {
        {"calls", counts.calls}, {"suppressed", counts.suppressed}, {"shows", nlohmann::json(counts.shows)}};
    placements[moment_name(moment)] = {{"walked", counts.walked()},
                                       {"shown", counts.shown()},
                                       {"missed", counts.missed},
                                       {"fallbacks", counts.fallbacks},
                                       {"skipped_platform", counts.skipped_platform},
                                       {"busy", counts.busy},
                                       {"fill_rate", rate(counts.shown(), counts.walked())}};
  }
  nlohmann::json timeline = nlohmann::json::array();
  for (const MomentEvent& event : tally.events()) {
    timeline.push_back({{"time", event.real_time},
                        {"moment", moment_name(event.moment)},
                        {"believed", event.believed},
                        {"shown", event.shown},
                        {"fallback", event.fallback},
                        {"skipped_platform", event.skipped_platform}});
  }
  nlohmann::json impressions = nlohmann::json::array();
  const std::vector<AdShow>& shown = exchange.shown();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // The map is keyed by position in this same list, so i must stay the unfiltered index. A
    // banner is never in the map and gets null.
    const auto moment = tally.show_moments().find(i);
    impressions.push_back(
        {{"time", shown[i].real_time},
         {"network", network_key(shown[i].network)},
         {"format", format_name(shown[i].format)},
         {"moment", moment == tally.show_moments().end() ? nlohmann::json(nullptr)
                                                         : nlohmann::json(moment_name(moment->second))}});
  }
  return {{"networks", std::move(networks)},
          {"moments", std::move(moments)},
          {"placements", std::move(placements)},
          {"timeline", std::move(timeline)},
          {"impressions", std::move(impressions)}};
}

void add_ads_section(SessionReport& report) {
  report.add("ads", [](ReportSubject& session) {
    // Must come first: ads_section() reads the exchange and tally of whichever runtime is current.
    session.runtime().make_current();
    return ads_section();
  });
}

}  // namespace fps::app
