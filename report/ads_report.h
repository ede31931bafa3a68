#pragma once
// The "ads" section of the session report, and the tally of placement moments behind it.
//
//   "ads": {
//     "networks": { "admob": { "interstitial": { "requests": 2, "fills": 2, "failures": 0,
//                                                "shows": 1, "clicks": 0, "rewards": 0 }, ... }, ... },
//     "moments":  { "pause": { "calls": 3, "suppressed": 0, "shows": { "admob": 2, "none": 1 } }, ... },
//     "placements": { "pause": { "walked": 3, "shown": 2, "fallbacks": 0, "fill_rate": 0.667 }, ... },
//     "timeline": [ { "time": 12.5, "moment": "pause", "shown": "admob", "fallback": false }, ... ],
//     "impressions": [ { "time": 12.5, "network": "admob", "format": "interstitial" }, ... ]
//   }
//
// A format's "fill_rate" is fills / requests; a moment's is the share of its calls that were
// not suppressed (walked) and showed something (a fallback show counts). Both are null without any such call.
//
// The network counts are the simulated exchange's own books; a network lists the formats it
// had any traffic in. The moment counts come from watching the placement entry points
// (mediation/placement_watch.h): every call, the calls its switch suppressed, and for the
// others what showed by keyword ("myinster" for the house card, "none" when nothing did).

#include <array>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mediation/placement_watch.h"
#include "platform/event.h"

namespace fps::app {

class SessionReport;

struct MomentCounts {
  int calls = 0;
  int suppressed = 0;
  int fallbacks = 0;                 // shows that came from the fallback rotation
  std::map<std::string, int> shows;  // by keyword, "myinster" or "none"
};

// One call of a moment, in the order they came.
struct MomentEvent {
  double real_time = 0;
  AdMoment moment = AdMoment::pause;
  std::string shown;  // a keyword, "none" or "off" (suppressed)
  bool fallback = false;
};

// The moments of the running runtime, counted from start() on.
class MomentTally {
 public:
  // Subscribes to the running runtime's placement watch; a second call does nothing.
  void start();
  const MomentCounts& counts(AdMoment moment) const { return counts_[static_cast<std::size_t>(moment)]; }
  const std::vector<MomentEvent>& events() const { return events_; }

 private:
  void count(const MomentCall& call);

  std::array<MomentCounts, kAdMomentCount> counts_{};
  std::vector<MomentEvent> events_;
  Event<const MomentCall&>::Token token_ = 0;
};

// The running runtime's tally (one per runtime).
MomentTally& moment_tally();

// The section for the running runtime: its exchange's books and its moment tally.
nlohmann::json ads_section();

// Adds "ads" to a report (the session's runtime is made current while it is built).
void add_ads_section(SessionReport& report);

}  // namespace fps::app
