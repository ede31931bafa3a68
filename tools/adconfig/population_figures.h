#pragma once
// The figures a population run reports, read from its running totals: impressions per session
// and per player-day (overall, by placement, by network, by both), fill, moments lost to
// "none" and "busy", rewards and revenue, each with its 95% interval; for a comparison, the
// difference and a verdict.

#include <string>
#include <vector>

#include "tools/adconfig/population_tally.h"

namespace fps::tool {

struct FigureDefinition {
  std::string key;    // "impressions.per_session", "fill.pause", "revenue.per_1000_sessions", ...
  std::string label;  // for the text and the page
  std::string count;  // the count it reads ("" for sessions per player-day)
  enum class Kind { per_session, per_player_day, share, sessions_per_day } kind = Kind::per_session;
  double scale = 1;              // revenue in currency, per 1000 sessions
  bool lower_is_better = false;  // moments lost
  // One network's impressions: more of one and fewer of another is neither better nor worse
  // (the revenue says which); its verdict says "more" or "fewer".
  bool neutral = false;
};

// The figures of these groups, in report order: the placements and networks any of them saw.
std::vector<FigureDefinition> figure_definitions(const std::vector<const GroupSums*>& groups);
// `difference`: the group holds differences, which may be below 0.
Estimate figure(const GroupSums& group, const FigureDefinition& definition, int days, bool difference = false);

// "better", "worse" (or for a neutral figure "more", "fewer") or "no clear difference", for a
// difference (second less first) of a figure.
std::string verdict(const FigureDefinition& definition, const Estimate& difference);

// A figure as text: decimals by its size, a sign when asked; with its interval in brackets.
std::string figure_number(double value, bool sign = false);
std::string figure_with_interval(const Estimate& e, bool sign = false);

// The placements (moment names) and networks (keywords) the groups saw, in order.
std::vector<std::string> placements_seen(const std::vector<const GroupSums*>& groups);
std::vector<std::string> networks_seen(const std::vector<const GroupSums*>& groups);

}  // namespace fps::tool
