/*
 * Turns the JSON text of a population into checked structs, or into an error that carries the path
 * of the offending field. parse_population walks the segments, read_segment reads one of them and
 * read_markets its networks, while Reader does the range, default and unknown-key checks for all
 * three. The first problem ends the read, so no partly filled population is returned. The planner
 * that draws players relies on what is enforced here: at least one segment, shares that add up to
 * more than 0, and an average of at least one session a day.
 */
#include "tools/adconfig/population.h"

#include <cmath>
#include <set>

#include <nlohmann/json.hpp>

namespace fps::tool {
namespace {

using Json = nlohmann::json;

// Moments a minute above this are not a player reaching a moment but a mistyped file.
constexpr double kMostMomentsPerMinute = 60;
// Limits the median only; a drawn session can still come out longer and is cut when the player is
// planned.
constexpr double kLongestSessionMinutes = 24 * 60;
constexpr double kLongestLatencySeconds = 3600;
constexpr double kHighestEcpm = 100000;

// Holds no state. Each method takes `where`, the path of the enclosing object, and puts it in
// front of its errors.
class Reader {
 public:
  // A number in [low, high] at `key` of `object`, or `fallback` when the key is absent.
  Result<double> number(const Json& object, const std::string& key, const std::string& where, double low, double high,
                        std::optional<double> fallback = std::nullopt) {
    auto found = object.find(key);
    if (found == object.end()) {
      if (fallback) return *fallback;
      return Error{where + ": \"" + key + "\" is missing"};
    }
    // The type test has to come first, because get<double>() throws on a text. An explicit null is
    // no number either, so it is refused and does not take the fallback.
    if (!found->is_number() || !std::isfinite(found->get<double>()) || found->get<double>() < low ||
        found->get<double>() > high) {
      char range[96];
      std::snprintf(range, sizeof range, "a number from %g to %g", low, high);
      return Error{where + ": \"" + key + "\" needs " + range};
    }
    return found->get<double>();
  }

  // The object and its median are required. A spread left out is 0, which makes every draw equal
  // the median. The spread stops at 3, where one standard deviation already multiplies the value
  // by about 20.
  Result<LogNormal> log_normal(const Json& object, const std::string& key, const std::string& where, double low,
                               double high) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_object()) {
      return Error{where + ": \"" + key + "\" needs an object of \"median\" and \"spread\""};
    }
    const std::string inside = where + "." + key;
    if (Status known = only(*found, {"median", "spread"}, inside); !known) return Error{known.error()};
    Result<double> median = number(*found, "median", inside, low, high);
    if (!median) return Error{median.error()};
    Result<double> spread = number(*found, "spread", inside, 0, 3, 0.0);
    if (!spread) return Error{spread.error()};
    return LogNormal{median.value(), spread.value()};
  }

  // Refuses keys the format does not know: a misspelt one would silently take its default.
  Status only(const Json& object, const std::set<std::string>& keys, const std::string& where) {
    for (const auto& [key, value] : object.items()) {
      if (!keys.contains(key)) return Error{where + ": unknown field \"" + key + "\""};
    }
    return ok_status();
  }
};

// Fills segment.markets for the pairs of network and format in the file and leaves the others
// empty. Fill and latency are required; ecpm is 0 when left out. Errors carry the full path, such
// as segments[0].networks.admob.video.
Status read_markets(Reader& read, const Json& networks, const std::string& where, Segment& segment) {
  if (!networks.is_object()) return Error{where + ": \"networks\" needs an object by network keyword"};
  for (const auto& [keyword, formats] : networks.items()) {
    const std::optional<AdNetwork> network = network_of_key(keyword);
    const std::string at = where + ".networks." + keyword;
    if (!network) return Error{at + ": unknown network (admob, fb, unityad, adcolony, applovin, startapp, irns, cb)"};
    if (!formats.is_object()) return Error{at + ": needs an object by format (interstitial, video, ...)"};
    for (const auto& [name, market] : formats.items()) {
      const std::optional<AdFormat> format = format_of_name(name);
      const std::string in = at + "." + name;
      if (!format) return Error{in + ": unknown format (interstitial, video, banner, rectangle, native)"};
      if (!market.is_object()) return Error{in + ": needs an object of \"fill\", \"latency\" and \"ecpm\""};
      if (Status known = read.only(market, {"fill", "latency", "ecpm"}, in); !known) return known;
      FormatMarket made;
      Result<double> fill = read.number(market, "fill", in, 0, 1);
      if (!fill) return Error{fill.error()};
      made.fill = fill.value();
      Result<LogNormal> latency = read.log_normal(market, "latency", in, 0, kLongestLatencySeconds);
      if (!latency) return Error{latency.error()};
      made.latency = latency.value();
      Result<double> ecpm = read.number(market, "ecpm", in, 0, kHighestEcpm, 0.0);
      if (!ecpm) return Error{ecpm.error()};
      made.ecpm = ecpm.value();
      // Stored only after all three fields have passed. The network's enum value is the row
      // itself, while the format goes through format_index to find its column.
      segment.markets[static_cast<std::size_t>(*network)][static_cast<std::size_t>(format_index(*format))] = made;
    }
  }
  return ok_status();
}

Result<Segment> read_segment(Reader& read, const Json& item, std::size_t index) {
  const std::string where = "segments[" + std::to_string(index) + "]";
  if (!item.is_object()) return Error{where + ": needs an object"};
  if (Status known = read.only(
          item,
          {"name", "share", "connectivity", "session_minutes", "sessions_per_day", "moments_per_minute", "networks"},
          where);
      !known) {
    return Error{known.error()};
  }
  Segment segment;
  auto name = item.find("name");
  if (name == item.end() || !name->is_string() || name->get<std::string>().empty()) {
    return Error{where + ": \"name\" needs a text"};
  }
  segment.name = name->get<std::string>();
  // A share of 0 is accepted for a single segment, which is then never picked; parse_population
  // checks the sum over all of them.
  Result<double> share = read.number(item, "share", where, 0, 1e9);
  if (!share) return Error{share.error()};
  segment.share = share.value();

  auto connectivity = item.find("connectivity");
  if (connectivity == item.end() || !connectivity->is_object()) {
    return Error{where + ": \"connectivity\" needs an object of \"none\", \"carrier\" and \"wifi\" shares"};
  }
  const std::string at = where + ".connectivity";
  if (Status known = read.only(*connectivity, {"none", "carrier", "wifi"}, at); !known) return Error{known.error()};
  Result<double> offline = read.number(*connectivity, "none", at, 0, 1e9, 0.0);
  Result<double> carrier = read.number(*connectivity, "carrier", at, 0, 1e9, 0.0);
  Result<double> wifi = read.number(*connectivity, "wifi", at, 0, 1e9, 0.0);
  // All three were read before this check, so with several wrong shares the error is the first in
  // the order none, carrier, wifi.
  for (const Result<double>* share_of : {&offline, &carrier, &wifi}) {
    if (!*share_of) return Error{share_of->error()};
  }
  segment.offline = offline.value();
  segment.carrier = carrier.value();
  segment.wifi = wifi.value();
  // The shares are relative, so 60, 30 and 10 work as well as 0.6, 0.3 and 0.1, but the weighted
  // pick needs a sum above 0.
  if (segment.offline + segment.carrier + segment.wifi <= 0) return Error{at + ": the shares add up to 0"};

  Result<LogNormal> minutes = read.log_normal(item, "session_minutes", where, 0.01, kLongestSessionMinutes);
  if (!minutes) return Error{minutes.error()};
  segment.session_minutes = minutes.value();
  // The lower bound of 1 matters to the planner, which takes one session a day for granted and
  // draws the others with a mean of this value less 1.
  Result<double> per_day = read.number(item, "sessions_per_day", where, 1, 100, 1.0);
  if (!per_day) return Error{per_day.error()};
  segment.sessions_per_day = per_day.value();

  auto moments = item.find("moments_per_minute");
  if (moments == item.end() || !moments->is_object()) {
    return Error{where + ": \"moments_per_minute\" needs an object by moment (pause, fail, select, exit, video)"};
  }
  // The accepted keys come from moment_name, the same call that looks up each rate below, so the
  // two cannot drift apart. A moment left out gets a rate of 0.
  std::set<std::string> moment_names;
  for (int m = 0; m < kAdMomentCount; ++m) moment_names.insert(moment_name(static_cast<AdMoment>(m)));
  const std::string in = where + ".moments_per_minute";
  if (Status known = read.only(*moments, moment_names, in); !known) return Error{known.error()};
  for (int m = 0; m < kAdMomentCount; ++m) {
    Result<double> rate =
        read.number(*moments, moment_name(static_cast<AdMoment>(m)), in, 0, kMostMomentsPerMinute, 0.0);
    if (!rate) return Error{rate.error()};
    segment.moments_per_minute[static_cast<std::size_t>(m)] = rate.value();
  }

  auto networks = item.find("networks");
  // "networks" may be left out; every market then stays empty and no request in this segment
  // fills.
  if (networks != item.end()) {
    if (Status read_all = read_markets(read, *networks, where, segment); !read_all) return Error{read_all.error()};
  }
  return segment;
}

}  // namespace

Result<Population> parse_population(const std::string& json_text) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value to
  // test for.
  Json root = Json::parse(json_text, nullptr, false);
  if (root.is_discarded()) return Error{"not JSON"};
  if (!root.is_object()) return Error{"needs an object with \"segments\""};
  Reader read;
  if (Status known = read.only(root, {"segments"}, "population"); !known) return Error{known.error()};
  auto segments = root.find("segments");
  if (segments == root.end() || !segments->is_array() || segments->empty()) {
    return Error{"\"segments\" needs a list of at least one segment"};
  }
  Population population;
  std::set<std::string> names;
  double shares = 0;
  for (std::size_t i = 0; i < segments->size(); ++i) {
    Result<Segment> segment = read_segment(read, (*segments)[i], i);
    if (!segment) return Error{segment.error()};
    // Names must be unique: with two segments called "casual", the later one is refused under its
    // own index.
    if (!names.insert(segment.value().name).second) {
      return Error{"segments[" + std::to_string(i) + "]: another segment is called \"" + segment.value().name + "\""};
    }
    shares += segment.value().share;
    // The move comes last because it empties the segment, whose name and share are used just
    // above.
    population.segments.push_back(std::move(segment.value()));
  }
  if (shares <= 0) return Error{"the segments' shares add up to 0"};
  return population;
}

}  // namespace fps::tool
