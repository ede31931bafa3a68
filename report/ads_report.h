#pragma once
// The "ads" section of the session report, and the tally of placement moments behind it.
//
//   "ads": {
//     "networks": { "admob": { "interstitial": { "requests": 2, "fills": 2, "failures": 0, "shows": 1,
//                                                "clicks": 0, "rewards": 0, "seconds": 0, "fill_rate": 1 },
//                              "rectangle": { ..., "seconds": 41.5 }, ... }, ... },
//     "moments":  { "pause": { "calls": 3, "suppressed": 0, "shows": { "admob": 1, "none": 2 } }, ... },
//     "placements": { "pause": { "walked": 3, "shown": 1, "missed": 1, "fallbacks": 0,
//                                "skipped_platform": 0, "busy": 0, "fill_rate": 0.333 }, ... },
//     "timeline": [ { "time": 12.5, "moment": "pause", "believed": "admob", "shown": "none",
//                     "fallback": false, "skipped_platform": false }, ... ],
//     "impressions": [ { "time": 12.5, "network": "admob", "format": "interstitial",
//                        "moment": "pause" }, ... ]
//   }
//
// The market's books are the one truth of what reached the screen. For each moment call the
// walk says what it believed it showed ("believed": a keyword, "myinster" for the house card,
// "none", "off" when its switch or the platform gate skipped it, "busy" when an ad was
// already up); "shown" is what appeared: the network of the first full-screen ad the market
// put on screen during the call, the house card when the walk opened it, else "none" (or the
// believed "off" or "busy"). A call that believed a network showed while nothing appeared is
// "missed". The moments' "shows" and the placements' counts are by what appeared.
//
// A format's "fill_rate" is fills / requests; a placement's is shown / walked (walked: not
// switched off, not skipped by the platform gate, not busy). Both are null without any such
// call. An impression's "moment" is the moment whose call put it on screen, null for shows
// outside moments (the first interstitial of the chain, banners, native panels). Formats are
// named as the books and the sdk lines name them.

#include <array>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mediation/placement_watch.h"
#include "platform/event.h"
#include "sim/ads/ad_exchange.h"

namespace fps::app {

class SessionReport;

struct MomentCounts {
  int calls = 0;
  int suppressed = 0;
  int skipped_platform = 0;          // not walked on this platform
  int busy = 0;                      // found an ad already on screen
  int missed = 0;                    // believed a network showed, nothing appeared
  int fallbacks = 0;                 // shows that came from the fallback rotation
  std::map<std::string, int> shows;  // walked calls by what appeared: keyword, "myinster", "none"

  int walked() const { return calls - suppressed - skipped_platform - busy; }
  int shown() const;  // walked calls where something appeared
};

// One call of a moment, in the order they came.
struct MomentEvent {
  double real_time = 0;
  AdMoment moment = AdMoment::pause;
  std::string believed;  // what the walk believed it showed: a keyword, "none", "off", "busy"
  std::string shown;     // what appeared: a keyword, "myinster", "none", "off", "busy"
  bool fallback = false;
  bool skipped_platform = false;
  bool missed() const { return shown == "none" && believed != "none"; }
};

// The moments of the running runtime, counted from start() on.
class MomentTally {
 public:
  // Subscribes to the running runtime's placement watch; a second call does nothing.
  void start();
  const MomentCounts& counts(AdMoment moment) const { return counts_[static_cast<std::size_t>(moment)]; }
  const std::vector<MomentEvent>& events() const { return events_; }
  // For each of the exchange's shows so far (by index in shown()), the moment whose call
  // put it on screen; shows outside moments are not listed.
  const std::map<std::size_t, AdMoment>& show_moments() const { return show_moments_; }

 private:
  void open(const MomentCall& call);
  void count(const MomentCall& call);

  std::array<MomentCounts, kAdMomentCount> counts_{};
  std::vector<MomentEvent> events_;
  std::map<std::size_t, AdMoment> show_moments_;
  std::vector<std::size_t> open_shows_;  // per open call: the exchange's show count when it opened
  Event<const MomentCall&>::Token open_token_ = 0;
  Event<const MomentCall&>::Token token_ = 0;
};

// The running runtime's tally (one per runtime).
MomentTally& moment_tally();

// One network's book of one format as the report writes it, "fill_rate" included.
nlohmann::json book_json(const FormatBook& book);
// Every network's books of the exchange: {"<keyword>": {"<format>": book_json}}, formats
// without any traffic left out.
nlohmann::json books_json(const SimAdExchange& exchange);

// The section for the running runtime: its exchange's books and its moment tally.
nlohmann::json ads_section();

// Adds "ads" to a report (the session's runtime is made current while it is built).
void add_ads_section(SessionReport& report);

}  // namespace fps::app
