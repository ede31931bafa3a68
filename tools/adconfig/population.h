#pragma once
// A population of players for the publisher's what-if (adconfig simulate --population): its
// segments, each with its share of the players, how their phones connect at the start, how
// long and how often they play, how often they reach each ad moment, and how each network
// fills, answers and pays for them. Read from the JSON file described in
// tools/adconfig/README.md.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "mediation/placement_watch.h"
#include "platform/result.h"
#include "sim/ads/ad_exchange.h"

namespace fps::tool {

// A log-normal distribution: the median and the standard deviation of the natural log.
struct LogNormal {
  double median = 1;
  double spread = 0;
};

// One network's market for one format in one segment.
struct FormatMarket {
  double fill = 0;    // 0..1: the chance that a request fills
  LogNormal latency;  // seconds from request to answer, drawn per session
  double ecpm = 0;    // what a thousand impressions pay
};

struct Segment {
  std::string name;
  double share = 1;  // relative: the shares of all segments need not add up to 1
  // Relative shares of the connection at the start of a session: none, carrier data, wifi.
  double offline = 0, carrier = 0, wifi = 1;
  LogNormal session_minutes{10, 0};
  double sessions_per_day = 1;                              // on average, at least 1
  std::array<double, kAdMomentCount> moments_per_minute{};  // by AdMoment
  // By network, then by format (format_index); a network or format not in the file never fills.
  std::array<std::array<std::optional<FormatMarket>, kAdFormatCount>, kAdNetworkCount> markets{};
};

struct Population {
  std::vector<Segment> segments;
};

// Reads the population file's text; the error names the field that is wrong.
Result<Population> parse_population(const std::string& json_text);

}  // namespace fps::tool
