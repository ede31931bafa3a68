/*
 * Turns session results into per-player counts, folds those into whole-number sums for a group,
 * and derives ratios with intervals from the sums alone. count_session fills a player's tally;
 * GroupSums::add takes the finished tally once, because squares and cross products need the
 * player's complete figures. The estimate functions differ in the denominator they hand to
 * ratio(), where floating point first touches the sums. The JSON functions write the same sums as
 * text and read them back with checks, so that merged groups give the same estimates as one run.
 */
#include "tools/adconfig/population_tally.h"

#include <cmath>

namespace fps::tool {
namespace {

using Json = nlohmann::ordered_json;

// Half the width of a two-sided 95% interval of the normal distribution, in standard errors.
constexpr double kZ95 = 1.959963984540054;

// Widening before the multiplication matters: a revenue of 4e9 units squared is 1.6e19, more than
// 64 signed bits hold.
void add_value(Sums& sums, std::int64_t value, std::int64_t sessions) {
  sums.sum += value;
  sums.squares += Wide{value} * value;
  sums.by_sessions += Wide{value} * sessions;
}

void add_sums(Sums& into, const Sums& other) {
  into.sum += other.sum;
  into.squares += other.squares;
  into.by_sessions += other.by_sessions;
}

// The ratio of two sums over players and its interval (the delta method): `cross` is the sum
// of the products of each player's numerator and denominator.
Estimate ratio(std::int64_t players, Wide top, Wide top_squares, Wide bottom, Wide bottom_squares, Wide cross) {
  Estimate estimate;
  // An empty denominator gives the value 0 without an interval, so callers need no check of their
  // own.
  if (bottom == 0) return estimate;
  const long double r = static_cast<long double>(top) / static_cast<long double>(bottom);
  estimate.value = static_cast<double>(r);
  if (players < 2) return estimate;
  const long double n = static_cast<long double>(players);
  // This is the sum over players of (top - r * bottom) squared, multiplied out so that only sums
  // are needed. Two players with one session each and counts 0 and 2 give r = 1 and a spread of 4
  // - 2 * 2 + 2 = 2; half is then 1.96 * sqrt(2 * 2 / 1) / 2 = 1.96.
  long double spread = static_cast<long double>(top_squares) - 2 * r * static_cast<long double>(cross) +
                       r * r * static_cast<long double>(bottom_squares);
  if (spread < 0) spread = 0;  // rounding of a spread that is 0
  const long double half = kZ95 * std::sqrt(spread * n / (n - 1)) / static_cast<long double>(bottom);
  estimate.low = static_cast<double>(r - half);
  estimate.high = static_cast<double>(r + half);
  return estimate;
}

std::string wide_text(Wide value) {
  if (value == 0) return "0";
  const bool negative = value < 0;
  // Negated as an unsigned number, because the lowest Wide has no positive counterpart.
  unsigned __int128 left = negative ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  std::string digits;
  while (left > 0) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(left % 10)));
    left /= 10;
  }
  return negative ? "-" + digits : digits;
}

Result<Wide> wide_of(const Json& json) {
  if (!json.is_string()) return Error{"a sum needs to be decimal text"};
  const std::string& text = json.get_ref<const std::string&>();
  // A lone "-" is not taken as a sign, so it fails the digit check below; empty text fails the
  // length check.
  std::size_t at = text.size() > 1 && text[0] == '-' ? 1 : 0;
  // 38 digits stay below 2^127, about 1.7e38, so neither the loop nor the cast can overflow.
  if (at == text.size() || text.size() - at > 38) return Error{"bad sum \"" + text + "\""};
  unsigned __int128 value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return Error{"bad sum \"" + text + "\""};
    value = value * 10 + static_cast<unsigned>(text[at] - '0');
  }
  const Wide magnitude = static_cast<Wide>(value);
  return text[0] == '-' ? -magnitude : magnitude;
}

Json sums_of(const Sums& sums) {
  return Json::array({wide_text(sums.sum), wide_text(sums.squares), wide_text(sums.by_sessions)});
}

Result<Sums> read_sums(const Json& json) {
  if (!json.is_array() || json.size() != 3) return Error{"sums need [sum, squares, by_sessions]"};
  Sums sums;
  // The order must match the array that sums_of writes, since the parts carry no names.
  Wide* parts[] = {&sums.sum, &sums.squares, &sums.by_sessions};
  for (std::size_t i = 0; i < 3; ++i) {
    Result<Wide> value = wide_of(json[i]);
    if (!value) return Error{value.error()};
    *parts[i] = value.value();
  }
  return sums;
}

Result<std::map<std::string, Sums>> read_named_sums(const Json& json) {
  if (!json.is_object()) return Error{"named sums need an object"};
  std::map<std::string, Sums> named;
  for (const auto& [name, value] : json.items()) {
    Result<Sums> sums = read_sums(value);
    if (!sums) return Error{name + ": " + sums.error()};
    named[name] = sums.value();
  }
  return named;
}

}  // namespace

MomentOutcome moment_outcome(const SimulatedMoment& moment) {
  if (moment.shown == "none") return {MomentOutcome::Kind::none, {}};
  if (moment.shown == "busy") return {MomentOutcome::Kind::busy, {}};
  if (moment.shown == "off") return {MomentOutcome::Kind::off, {}};
  // Any other word is taken as the network's name, so a new outcome word from the simulation would
  // count as an impression until it is handled above.
  return {MomentOutcome::Kind::shown, moment.shown};
}

void count_session(const SimulationResult& result, const Segment& segment, PlayerTally& tally) {
  ++tally.sessions;
  for (const SimulatedMoment& moment : result.moments) {
    const std::string placement = moment_name(moment.moment);
    // Bases are counted before the outcome is looked at, so moments without an ad stay in the
    // denominator of the shares.
    ++tally.bases["moments"];
    ++tally.bases["moments." + placement];
    const MomentOutcome outcome = moment_outcome(moment);
    switch (outcome.kind) {
      case MomentOutcome::Kind::none: ++tally.counts["none"]; break;
      case MomentOutcome::Kind::busy: ++tally.counts["busy"]; break;
      case MomentOutcome::Kind::off: ++tally.counts["off"]; break;
      case MomentOutcome::Kind::shown: {
        ++tally.counts["impressions"];
        ++tally.counts["placement." + placement];
        ++tally.counts["network." + outcome.network];
        ++tally.counts["pair." + placement + "." + outcome.network];
        const std::optional<AdNetwork> network = network_of_key(outcome.network);
        if (!network) break;  // the house card pays nothing
        const AdFormat format = moment.moment == AdMoment::video ? AdFormat::RewardedVideo : AdFormat::Interstitial;
        const std::optional<FormatMarket>& market =
            segment.markets[static_cast<std::size_t>(*network)][static_cast<std::size_t>(format_index(format))];
        // Rounded per impression to keep the sums whole: an eCPM of 2.5 adds 2,500,000 units.
        // Without a market for the format the impression counts but earns nothing.
        if (market) tally.counts["revenue"] += std::llround(market->ecpm / 1000 * kRevenueUnits);
        break;
      }
    }
  }
  if (result.rewards > 0) tally.counts["rewards"] += result.rewards;
}

PlayerTally difference(const PlayerTally& b, const PlayerTally& a) {
  PlayerTally made{b.sessions, b.bases, b.counts};
  // A count that only a has starts from 0 and turns negative: 3 in a and none in b gives -3. Equal
  // counts leave a 0, which GroupSums::add skips.
  for (const auto& [name, value] : a.counts) made.counts[name] -= value;
  return made;
}

std::optional<std::string> base_of(const std::string& count) {
  // Drops the 10 characters of "placement.", so "placement.video" is measured against
  // "moments.video".
  if (count.rfind("placement.", 0) == 0) return "moments." + count.substr(10);
  if (count == "impressions" || count == "none" || count == "busy" || count == "off") return "moments";
  return std::nullopt;
}

void GroupSums::add(const PlayerTally& player) {
  // Counted even when the tally has no counts: players without an impression still belong in the
  // averages and the intervals.
  ++players;
  add_value(sessions, player.sessions, player.sessions);
  for (const auto& [name, value] : player.bases) add_value(bases[name], value, player.sessions);
  for (const auto& [name, value] : player.counts) {
    // Skipping zeros changes no sum; it only keeps names without a value out of the map.
    if (value == 0) continue;
    add_value(counts[name], value, player.sessions);
    if (std::optional<std::string> base = base_of(name)) {
      auto found = player.bases.find(*base);
      // The product has to be taken here, while both figures of the one player are known; the
      // group's sums no longer hold it.
      if (found != player.bases.end()) by_base[name] += Wide{value} * found->second;
    }
  }
}

void GroupSums::add(const GroupSums& other) {
  players += other.players;
  add_sums(sessions, other.sessions);
  for (const auto& [name, sums] : other.bases) add_sums(bases[name], sums);
  for (const auto& [name, sums] : other.counts) add_sums(counts[name], sums);
  for (const auto& [name, value] : other.by_base) by_base[name] += value;
}

// A name that was not counted reads as zero sums, giving 0 rather than an error. The by_sessions
// sum serves as the cross term.
Estimate per_session(const GroupSums& group, const std::string& count) {
  auto found = group.counts.find(count);
  const Sums none;
  const Sums& top = found == group.counts.end() ? none : found->second;
  return ratio(group.players, top.sum, top.squares, group.sessions.sum, group.sessions.squares, top.by_sessions);
}

Estimate per_day(const GroupSums& group, const std::string& count, int days) {
  auto found = group.counts.find(count);
  const Sums none;
  const Sums& top = found == group.counts.end() ? none : found->second;
  const Wide d = days;
  const Wide n = group.players;
  // Each player has the same denominator, the days, so its sums follow from the player count: 2
  // players over 3 days give 6, squares of 18 and a cross term of 3 times the sum.
  return ratio(group.players, top.sum, top.squares, n * d, n * d * d, top.sum * d);
}

Estimate sessions_per_day(const GroupSums& group, int days) {
  const Wide d = days;
  const Wide n = group.players;
  return ratio(group.players, group.sessions.sum, group.sessions.squares, n * d, n * d * d, group.sessions.sum * d);
}

Estimate share_of_base(const GroupSums& group, const std::string& count) {
  const std::optional<std::string> base_name = base_of(count);
  // Counts without a base, such as "revenue", give a value of 0 with no interval.
  if (!base_name) return {};
  auto base = group.bases.find(*base_name);
  if (base == group.bases.end()) return {};
  auto found = group.counts.find(count);
  const Sums none;
  const Sums& top = found == group.counts.end() ? none : found->second;
  auto cross = group.by_base.find(count);
  return ratio(group.players, top.sum, top.squares, base->second.sum, base->second.squares,
               cross == group.by_base.end() ? 0 : cross->second);
}

Json sums_json(const GroupSums& group) {
  Json bases = Json::object();
  for (const auto& [name, sums] : group.bases) bases[name] = sums_of(sums);
  Json counts = Json::object();
  for (const auto& [name, sums] : group.counts) counts[name] = sums_of(sums);
  Json by_base = Json::object();
  for (const auto& [name, value] : group.by_base) by_base[name] = wide_text(value);
  return {{"players", group.players},
          {"sessions", sums_of(group.sessions)},
          {"bases", std::move(bases)},
          {"counts", std::move(counts)},
          {"by_base", std::move(by_base)}};
}

Result<GroupSums> sums_from_json(const Json& json) {
  // Each key is checked before it is read, because indexing a const JSON object with a missing key
  // is undefined.
  if (!json.is_object() || !json.contains("players") || !json["players"].is_number_integer()) {
    return Error{"sums need \"players\""};
  }
  GroupSums group;
  group.players = json["players"].get<std::int64_t>();
  if (group.players < 0) return Error{"sums need a count of players from 0"};
  if (!json.contains("sessions")) return Error{"sums need \"sessions\""};
  Result<Sums> sessions = read_sums(json["sessions"]);
  if (!sessions) return Error{"sessions: " + sessions.error()};
  group.sessions = sessions.value();
  for (const char* part : {"bases", "counts"}) {
    if (!json.contains(part)) return Error{std::string("sums need \"") + part + "\""};
    Result<std::map<std::string, Sums>> named = read_named_sums(json[part]);
    // Prefixes build up a path to the fault, as in: counts: revenue: bad sum "x".
    if (!named) return Error{std::string(part) + ": " + named.error()};
    (std::string(part) == "bases" ? group.bases : group.counts) = std::move(named.value());
  }
  if (!json.contains("by_base") || !json["by_base"].is_object()) return Error{"sums need \"by_base\""};
  for (const auto& [name, value] : json["by_base"].items()) {
    Result<Wide> wide = wide_of(value);
    if (!wide) return Error{"by_base." + name + ": " + wide.error()};
    group.by_base[name] = wide.value();
  }
  return group;
}

}  // namespace fps::tool
