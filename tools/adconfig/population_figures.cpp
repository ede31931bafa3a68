#include "tools/adconfig/population_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "mediation/placement_watch.h"

namespace fps::tool {
namespace {

bool seen(const std::vector<const GroupSums*>& groups, const std::string& count) {
  for (const GroupSums* group : groups) {
    if (group->counts.contains(count) || group->bases.contains(count)) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> placements_seen(const std::vector<const GroupSums*>& groups) {
  std::vector<std::string> placements;
  for (int m = 0; m < kAdMomentCount; ++m) {
    const std::string name = moment_name(static_cast<AdMoment>(m));
    if (seen(groups, "moments." + name)) placements.push_back(name);
  }
  return placements;
}

std::vector<std::string> networks_seen(const std::vector<const GroupSums*>& groups) {
  std::set<std::string> networks;
  for (const GroupSums* group : groups) {
    for (const auto& [name, sums] : group->counts) {
      if (name.rfind("network.", 0) == 0) networks.insert(name.substr(8));
    }
  }
  return {networks.begin(), networks.end()};
}

std::vector<FigureSpec> figure_specs(const std::vector<const GroupSums*>& groups) {
  using Kind = FigureSpec::Kind;
  const double currency = 1 / kRevenueUnits;
  std::vector<FigureSpec> specs = {
      {"sessions.per_player_day", "sessions per player-day", "", Kind::sessions_per_day},
      {"impressions.per_session", "impressions per session", "impressions", Kind::per_session},
      {"impressions.per_player_day", "impressions per player-day", "impressions", Kind::per_player_day},
      {"fill", "fill (impressions per moment)", "impressions", Kind::share},
  };
  const std::vector<std::string> placements = placements_seen(groups);
  const std::vector<std::string> networks = networks_seen(groups);
  for (const std::string& p : placements) {
    specs.push_back({"fill." + p, "fill at " + p, "placement." + p, Kind::share});
  }
  specs.push_back({"none.share", "moments lost to \"none\"", "none", Kind::share, 1, true});
  specs.push_back({"busy.share", "moments lost to \"busy\"", "busy", Kind::share, 1, true});
  specs.push_back({"off.share", "moments switched off", "off", Kind::share, 1, true});
  specs.push_back({"none.per_session", "\"none\" per session", "none", Kind::per_session, 1, true});
  specs.push_back({"busy.per_session", "\"busy\" per session", "busy", Kind::per_session, 1, true});
  specs.push_back({"rewards.per_session", "rewards per session", "rewards", Kind::per_session});
  specs.push_back({"rewards.per_player_day", "rewards per player-day", "rewards", Kind::per_player_day});
  specs.push_back({"revenue.per_session", "revenue per session", "revenue", Kind::per_session, currency});
  specs.push_back(
      {"revenue.per_1000_sessions", "revenue per 1000 sessions", "revenue", Kind::per_session, 1000 * currency});
  specs.push_back({"revenue.per_player_day", "revenue per player-day", "revenue", Kind::per_player_day, currency});
  for (const std::string& p : placements) {
    specs.push_back(
        {"impressions." + p + ".per_session", p + " impressions per session", "placement." + p, Kind::per_session});
    specs.push_back({"impressions." + p + ".per_player_day", p + " impressions per player-day", "placement." + p,
                     Kind::per_player_day});
  }
  for (const std::string& n : networks) {
    specs.push_back({"impressions." + n + ".per_session", n + " impressions per session", "network." + n,
                     Kind::per_session, 1, false, true});
    specs.push_back({"impressions." + n + ".per_player_day", n + " impressions per player-day", "network." + n,
                     Kind::per_player_day, 1, false, true});
  }
  for (const std::string& p : placements) {
    for (const std::string& n : networks) {
      if (!seen(groups, "pair." + p + "." + n)) continue;
      specs.push_back({"impressions." + p + "." + n + ".per_session", p + " " + n + " impressions per session",
                       "pair." + p + "." + n, Kind::per_session, 1, false, true});
      specs.push_back({"impressions." + p + "." + n + ".per_player_day", p + " " + n + " impressions per player-day",
                       "pair." + p + "." + n, Kind::per_player_day, 1, false, true});
    }
  }
  return specs;
}

Estimate figure(const GroupSums& group, const FigureSpec& spec, int days, bool difference) {
  Estimate estimate;
  switch (spec.kind) {
    case FigureSpec::Kind::per_session: estimate = per_session(group, spec.count); break;
    case FigureSpec::Kind::per_player_day: estimate = per_day(group, spec.count, days); break;
    case FigureSpec::Kind::share: estimate = share_of_base(group, spec.count); break;
    case FigureSpec::Kind::sessions_per_day: estimate = sessions_per_day(group, days); break;
  }
  estimate.value *= spec.scale;
  if (estimate.low) *estimate.low *= spec.scale;
  if (estimate.high) *estimate.high *= spec.scale;
  // The approximate interval of a count or a share may reach past what the figure can be.
  if (!difference && estimate.low) estimate.low = std::max(0.0, *estimate.low);
  if (!difference && estimate.high && spec.kind == FigureSpec::Kind::share)
    estimate.high = std::min(1.0, *estimate.high);
  return estimate;
}

std::string figure_number(double value, bool sign) {
  char text[64];
  const double magnitude = std::fabs(value);
  const int decimals = magnitude == 0 || magnitude >= 100 ? 1 : magnitude >= 1 ? 2 : magnitude >= 0.01 ? 4 : 6;
  std::snprintf(text, sizeof text, sign ? "%+.*f" : "%.*f", decimals, value);
  return text;
}

std::string figure_with_interval(const Estimate& e, bool sign) {
  std::string text = figure_number(e.value, sign);
  if (e.low && e.high) text += " (" + figure_number(*e.low, sign) + " to " + figure_number(*e.high, sign) + ")";
  return text;
}

std::string verdict(const FigureSpec& spec, const Estimate& difference) {
  if (!difference.low || !difference.high) return "no clear difference";
  const bool higher = *difference.low > 0;
  const bool lower = *difference.high < 0;
  if (!higher && !lower) return "no clear difference";
  if (spec.neutral) return higher ? "more" : "fewer";
  return higher != spec.lower_is_better ? "better" : "worse";
}

}  // namespace fps::tool
