#pragma once
// The running totals of a population run: per segment, sums over players of what each
// player's sessions did (and of squares and cross products, for the 95% intervals), in
// whole numbers, so that totals added up on any number of threads or shards are the same
// to the last digit. Nothing is kept per player: memory stays flat however many play.
//
// Per player the figures are counts: "impressions", "placement.<moment>",
// "network.<keyword>", "pair.<moment>.<keyword>", "none", "busy", "off", "rewards" and
// "revenue" (in billionths of the currency). The bases "moments" and "moments.<moment>"
// depend only on the player's plan, so both chains of a comparison share them.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"
#include "tools/adconfig/ad_simulation.h"
#include "tools/adconfig/player_plan.h"

namespace fps::tool {

using Wide = __int128;

// Revenue is counted in these units of the currency per impression: eCPM / 1000, exactly
// enough for eCPMs given to six decimals.
inline constexpr double kRevenueUnits = 1e9;

// How one moment ended: an impression of a network ("myinster" for the house card),
// nothing ("none"), the screen already taken by an ad ("busy"), or the placement switched off.
struct MomentOutcome {
  enum class Kind { shown, none, busy, off } kind = Kind::none;
  std::string network;  // for shown
};
// Read from what the single-player simulation reports for the moment.
MomentOutcome moment_outcome(const SimulatedMoment& moment);

struct PlayerTally {
  std::int64_t sessions = 0;
  std::map<std::string, std::int64_t> bases;
  std::map<std::string, std::int64_t> counts;
};

// Adds one session's result to the player's tally; `segment` prices the impressions.
void count_session(const SimulationResult& result, const Segment& segment, PlayerTally& tally);
// The player's counts of `b` less those of `a` (the same plan, so the same bases).
PlayerTally difference(const PlayerTally& b, const PlayerTally& a);

struct Sums {
  Wide sum = 0;
  Wide squares = 0;
  Wide by_sessions = 0;  // sum of the value times the player's sessions
  bool operator==(const Sums&) const = default;
};

// The totals of one group of players (a segment, or all of them).
struct GroupSums {
  std::int64_t players = 0;
  Sums sessions;
  std::map<std::string, Sums> bases;
  std::map<std::string, Sums> counts;
  std::map<std::string, Wide> by_base;  // per count that has a base (base_of): sum of count times base

  void add(const PlayerTally& player);
  void add(const GroupSums& other);
  bool operator==(const GroupSums&) const = default;
};

// The base a count is a share of: "moments.<moment>" for "placement.<moment>", "moments" for
// "impressions", "none" and "busy".
std::optional<std::string> base_of(const std::string& count);

// A figure and its 95% interval (none below two players).
struct Estimate {
  double value = 0;
  std::optional<double> low, high;
};

// Per session, per player-day (`days` a player) and as a share of its base.
Estimate per_session(const GroupSums& group, const std::string& count);
Estimate per_day(const GroupSums& group, const std::string& count, int days);
Estimate share_of_base(const GroupSums& group, const std::string& count);
Estimate sessions_per_day(const GroupSums& group, int days);

// The sums as JSON (wide numbers as decimal text) and back, for shards and merge.
nlohmann::ordered_json sums_json(const GroupSums& group);
Result<GroupSums> sums_from_json(const nlohmann::ordered_json& json);

}  // namespace fps::tool
