/*
 * Turns the count names found in a set of groups into figure definitions, then reads a definition
 * against one group to get a value with its interval, a text and a verdict. Names steer the work:
 * a network is known by the prefix "network.", a placement by "moments." before a moment name, and
 * a definition carries the name of the count to read. Callers build the definitions once for a
 * run, call figure for a group at a time, and hand the result for a group of differences to
 * verdict. No state is kept between calls.
 */
#include "tools/adconfig/population_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "mediation/placement_watch.h"

namespace fps::tool {
namespace {

// Looks in both maps, so a name present only in a group's bases is found too, and one group having
// it is enough.
bool seen(const std::vector<const GroupSums*>& groups, const std::string& count) {
  for (const GroupSums* group : groups) {
    if (group->counts.contains(count) || group->bases.contains(count)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> placements_seen(const std::vector<const GroupSums*>& groups) {
  std::vector<std::string> placements;
  // Walking the enum fixes the order of the placements, which the definitions, bars and table rows
  // then follow.
  for (int m = 0; m < kAdMomentCount; ++m) {
    const std::string name = moment_name(static_cast<AdMoment>(m));
    if (seen(groups, "moments." + name)) placements.push_back(name);
  }
  return placements;
}

std::vector<std::string> networks_seen(const std::vector<const GroupSums*>& groups) {
  // The set drops names that several groups share and sorts the rest, so the order of the groups
  // does not matter.
  std::set<std::string> networks;
  for (const GroupSums* group : groups) {
    for (const auto& [name, sums] : group->counts) {
      // rfind from position 0 matches only a prefix; "network." has 8 characters, so "network.abc"
      // gives "abc".
      if (name.rfind("network.", 0) == 0) networks.insert(name.substr(8));
    }
  }
  return {networks.begin(), networks.end()};
}

// The keys are more than labels: the page and the text report count their dots to tell overall
// impressions (one dot) from those of one placement or network (two) and of a pair (three). A new
// key starting with "impressions." has to fit that scheme or it lands in the wrong list.
std::vector<FigureDefinition> figure_definitions(const std::vector<const GroupSums*>& groups) {
  using Kind = FigureDefinition::Kind;
  const double currency = 1 / kRevenueUnits;
  std::vector<FigureDefinition> definitions = {
      {"sessions.per_player_day", "sessions per player-day", "", Kind::sessions_per_day},
      {"impressions.per_session", "impressions per session", "impressions", Kind::per_session},
      {"impressions.per_player_day", "impressions per player-day", "impressions", Kind::per_player_day},
      {"fill", "fill (impressions per moment)", "impressions", Kind::share},
  };
  const std::vector<std::string> placements = placements_seen(groups);
  const std::vector<std::string> networks = networks_seen(groups);
  for (const std::string& p : placements) {
    definitions.push_back({"fill." + p, "fill at " + p, "placement." + p, Kind::share});
  }
  definitions.push_back({"none.share", "moments lost to \"none\"", "none", Kind::share, 1, true});
  definitions.push_back({"busy.share", "moments lost to \"busy\"", "busy", Kind::share, 1, true});
  definitions.push_back({"off.share", "moments switched off", "off", Kind::share, 1, true});
  definitions.push_back({"none.per_session", "\"none\" per session", "none", Kind::per_session, 1, true});
  definitions.push_back({"busy.per_session", "\"busy\" per session", "busy", Kind::per_session, 1, true});
  definitions.push_back({"rewards.per_session", "rewards per session", "rewards", Kind::per_session});
  definitions.push_back({"rewards.per_player_day", "rewards per player-day", "rewards", Kind::per_player_day});
  definitions.push_back({"revenue.per_session", "revenue per session", "revenue", Kind::per_session, currency});
  definitions.push_back(
      {"revenue.per_1000_sessions", "revenue per 1000 sessions", "revenue", Kind::per_session, 1000 * currency});
  definitions.push_back(
      {"revenue.per_player_day", "revenue per player-day", "revenue", Kind::per_player_day, currency});
  for (const std::string& p : placements) {
    definitions.push_back(
        {"impressions." + p + ".per_session", p + " impressions per session", "placement." + p, Kind::per_session});
    definitions.push_back({"impressions." + p + ".per_player_day", p + " impressions per player-day", "placement." + p,
                           Kind::per_player_day});
  }
  for (const std::string& n : networks) {
    definitions.push_back({"impressions." + n + ".per_session", n + " impressions per session", "network." + n,
                           Kind::per_session, 1, false, true});
    definitions.push_back({"impressions." + n + ".per_player_day", n + " impressions per player-day", "network." + n,
                           Kind::per_player_day, 1, false, true});
  }
  for (const std::string& p : placements) {
    for (const std::string& n : networks) {
      // One group having counted the pair is enough to define its figures for the whole run, so
      // every group lists the same rows.
      if (!seen(groups, "pair." + p + "." + n)) continue;
      definitions.push_back({"impressions." + p + "." + n + ".per_session", p + " " + n + " impressions per session",
                             "pair." + p + "." + n, Kind::per_session, 1, false, true});
      definitions.push_back({"impressions." + p + "." + n + ".per_player_day",
                             p + " " + n + " impressions per player-day", "pair." + p + "." + n, Kind::per_player_day,
                             1, false, true});
    }
  }
  return definitions;
}

Estimate figure(const GroupSums& group, const FigureDefinition& definition, int days, bool difference) {
  Estimate estimate;
  switch (definition.kind) {
    case FigureDefinition::Kind::per_session: estimate = per_session(group, definition.count); break;
    case FigureDefinition::Kind::per_player_day: estimate = per_day(group, definition.count, days); break;
    case FigureDefinition::Kind::share: estimate = share_of_base(group, definition.count); break;
    case FigureDefinition::Kind::sessions_per_day: estimate = sessions_per_day(group, days); break;
  }
  // The ends take the same factor as the value, and before the limits below, which are therefore
  // in scaled units.
  estimate.value *= definition.scale;
  if (estimate.low) *estimate.low *= definition.scale;
  if (estimate.high) *estimate.high *= definition.scale;
  // The approximate interval of a count or a share may reach past what the figure can be.
  if (!difference && estimate.low) estimate.low = std::max(0.0, *estimate.low);
  // Only a share has a ceiling. The limit of 1 fits because the share definitions keep the scale
  // 1; one scaled to percent would need 100 here.
  if (!difference && estimate.high && definition.kind == FigureDefinition::Kind::share)
    estimate.high = std::min(1.0, *estimate.high);
  return estimate;
}

std::string figure_number(double value, bool sign) {
  char text[64];
  const double magnitude = std::fabs(value);
  // Smaller figures get more decimals so they stay readable: 250 gives "250.0", 12.5 gives
  // "12.50", 0.25 gives "0.2500" and 0.005 gives "0.005000". Zero is tested first, or it would
  // fall through to six decimals.
  const int decimals = magnitude == 0 || magnitude >= 100 ? 1 : magnitude >= 1 ? 2 : magnitude >= 0.01 ? 4 : 6;
  std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
  return text;
}

std::string figure_with_interval(const Estimate& e, bool sign) {
  std::string text = figure_number(e.value, sign);
  if (e.low && e.high) text += " (" + figure_number(*e.low, sign) + " to " + figure_number(*e.high, sign) + ")";
  return text;
}

std::string verdict(const FigureDefinition& definition, const Estimate& difference) {
  // Without both ends nothing can be said, however large the difference itself is.
  if (!difference.low || !difference.high) return "no clear difference";
  // The whole interval must lie on one side of 0: 0.1 to 0.4 is higher, -0.1 to 0.4 is not clear.
  // An end at exactly 0 is not clear either.
  const bool higher = *difference.low > 0;
  const bool lower = *difference.high < 0;
  if (!higher && !lower) return "no clear difference";
  if (definition.neutral) return higher ? "more" : "fewer";
  // One of the two directions holds here, so "not higher" means lower. For a figure where lower is
  // better, a rise compares true with true and gives "worse", a fall gives "better".
  return higher != definition.lower_is_better ? "better" : "worse";
}

}  // namespace fps::tool
