/*
 * Writes a run's totals as text or JSON and reads that JSON back. Both outputs derive their
 * figures from the sums per segment, with the overall group added up from the segments at the time
 * of writing. The JSON holds the sums next to the figures, and the reader takes only the "run" and
 * "sums" parts, so figures are worked out anew from what was read. The lists of segments, chain
 * sums, compare sums and difference sums belong together by index throughout.
 */
#include "tools/adconfig/population_report.h"

#include <algorithm>
#include <cstdio>

#include "tools/adconfig/population_figures.h"

namespace fps::tool {
namespace {

using Json = nlohmann::ordered_json;

// Fills up but never cuts: "fill" at width 8 gets four spaces, while a text longer than the width
// pushes the rest of its line to the right.
std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A missing end is written as null, so the three keys are there in any case. The explicit Json
// gives both branches of the choice one type.
Json estimate_json(const Estimate& e) {
  return {{"value", e.value},
          {"low", e.low ? Json(*e.low) : Json(nullptr)},
          {"high", e.high ? Json(*e.high) : Json(nullptr)}};
}

// The result points into totals and is valid only as long as those lists live unchanged. Without a
// comparison it holds the chain's groups alone.
std::vector<const GroupSums*> groups_of(const PopulationTotals& totals) {
  std::vector<const GroupSums*> groups;
  for (const GroupSums& g : totals.chain) groups.push_back(&g);
  for (const GroupSums& g : totals.compare) groups.push_back(&g);
  return groups;
}

std::string group_heading(const std::string& name, const GroupSums& group) {
  // The cast drops the decimals that to_string would print for a floating-point sum.
  return name + ": " + std::to_string(group.players) + " player" + (group.players == 1 ? "" : "s") + ", " +
         std::to_string(static_cast<long long>(group.sessions.sum)) + " sessions\n";
}

// Impressions per session, placement by network, values only (the JSON has the intervals).
std::string pair_table(const GroupSums& group, const std::vector<std::string>& placements,
                       const std::vector<std::string>& networks) {
  // The heading row starts with 8 blanks to stand over the placement names; the columns of
  // networks are 10 wide, here and in the rows below.
  std::string out = "  impressions per session by placement and network:\n    " + padded("", 8);
  for (const std::string& n : networks) out += padded(n, 10);
  out += "all\n";
  for (const std::string& p : placements) {
    out += "    " + padded(p, 8);
    for (const std::string& n : networks)
      out += padded(figure_number(per_session(group, "pair." + p + "." + n).value), 10);
    // The "all" column and row are read from counts of their own ("placement.", "network." and
    // "impressions"), not added up from the cells, so rounded cells need not add up to them
    // exactly.
    out += figure_number(per_session(group, "placement." + p).value) + "\n";
  }
  out += "    " + padded("all", 8);
  for (const std::string& n : networks) out += padded(figure_number(per_session(group, "network." + n).value), 10);
  return out + figure_number(per_session(group, "impressions").value) + "\n";
}

// The text shows impressions by placement and by network as a table instead (per session;
// the JSON has them per player-day as well, all with intervals).
bool in_summary(const FigureDefinition& definition) {
  // Figures such as "fill.pause" or "revenue.per_session" pass by their prefix; of the impressions
  // only the two overall keys do.
  return definition.key.rfind("impressions.", 0) != 0 || definition.key == "impressions.per_session" ||
         definition.key == "impressions.per_player_day";
}

// A comparison lists the placements and networks per session too (each difference has its
// verdict); not the pairs of both.
bool in_compare_text(const FigureDefinition& definition) {
  if (definition.kind == FigureDefinition::Kind::sessions_per_day) return false;
  if (in_summary(definition)) return true;
  // What gets this far is an impressions key with two dots (one placement or one network) or three
  // (a pair), so fewer than 3 leaves out the pairs.
  return definition.kind == FigureDefinition::Kind::per_session &&
         std::count(definition.key.begin(), definition.key.end(), '.') < 3;
}

std::string single_group_text(const std::string& name, const GroupSums& group,
                              const std::vector<FigureDefinition>& definitions,
                              const std::vector<std::string>& placements, const std::vector<std::string>& networks,
                              int days) {
  std::string out = group_heading(name, group);
  for (const FigureDefinition& definition : definitions) {
    // The skipped figures are the ones that pair_table shows below, or that only the JSON gives.
    if (!in_summary(definition)) continue;
    out += "  " + padded(definition.label, 36) + figure_with_interval(figure(group, definition, days)) + "\n";
  }
  return out + pair_table(group, placements, networks) + "\n";
}

std::string compare_group_text(const std::string& name, std::size_t index, const PopulationTotals& totals,
                               const std::vector<FigureDefinition>& definitions, int days) {
  // One index serves all three lists, so each must hold the same segment at that place.
  // population_text also uses this for the overall group, with lists of one entry.
  const GroupSums& a = totals.chain[index];
  const GroupSums& b = totals.compare[index];
  const GroupSums& d = totals.difference[index];
  // A's group alone supplies the player and session counts of the heading.
  std::string out = group_heading(name, a);
  out += "  " + padded("", 36) + padded("A", 12) + padded("B", 12) + padded("B - A (95% interval)", 36) + "verdict\n";
  for (const FigureDefinition& definition : definitions) {
    if (!in_compare_text(definition)) continue;
    // The flag keeps negative ends, which the verdict needs to recognise a fall.
    const Estimate diff = figure(d, definition, days, true);
    out += "  " + padded(definition.label, 36) + padded(figure_number(figure(a, definition, days).value), 12) +
           padded(figure_number(figure(b, definition, days).value), 12) + padded(figure_with_interval(diff, true), 36) +
           verdict(definition, diff) + "\n";
  }
  return out + "\n";
}

// The flag does two things: it lets the figures go below 0 and adds a verdict to each. Figures are
// stored by key in the order of the definitions, which ordered_json preserves, so keys have to be
// unique.
Json group_json(const GroupSums& group, const std::vector<FigureDefinition>& definitions, int days,
                bool difference = false) {
  Json figures = Json::object();
  for (const FigureDefinition& definition : definitions) {
    Json e = estimate_json(figure(group, definition, days, difference));
    if (difference) e["verdict"] = verdict(definition, figure(group, definition, days, true));
    figures[definition.key] = std::move(e);
  }
  return {{"players", group.players},
          {"sessions", static_cast<long long>(group.sessions.sum)},
          {"figures", std::move(figures)}};
}

// Keeps the order of the segments, since the entries carry no segment name here; read_sums_list
// checks their number.
Json sums_list(const std::vector<GroupSums>& groups) {
  Json list = Json::array();
  for (const GroupSums& g : groups) list.push_back(sums_json(g));
  return list;
}

Result<std::vector<GroupSums>> read_sums_list(const Json& list, std::size_t segments, const std::string& what) {
  // Demanding the exact number here is what lets the writers index these lists by segment without
  // checks of their own.
  if (!list.is_array() || list.size() != segments) return Error{"\"sums\"." + what + " needs one entry per segment"};
  std::vector<GroupSums> groups;
  for (const Json& item : list) {
    Result<GroupSums> group = sums_from_json(item);
    // The first entry that cannot be read ends the whole list; its error is passed on with the
    // name of the list in front.
    if (!group) return Error{"\"sums\"." + what + ": " + group.error()};
    groups.push_back(std::move(group.value()));
  }
  return groups;
}

std::string run_heading(const PopulationRunInfo& info) {
  std::string out = "Population " + info.population + ": " + std::to_string(info.players) + " players, " +
                    std::to_string(info.days) + " day" + (info.days == 1 ? "" : "s") + " each, seed " +
                    std::to_string(info.seed);
  if (info.shard) out += ", shard " + std::to_string(info.shard->first) + "/" + std::to_string(info.shard->second);
  auto list = [](const std::vector<std::string>& paths) {
    std::string line;
    for (const std::string& p : paths) line += (line.empty() ? "" : ", ") + p;
    return line;
  };
  // The choice between "Chain" and "A" follows info.compare, while population_text chooses its
  // layout by totals.compare, so the two have to be filled or left empty together.
  out += "\n" + std::string(info.compare.empty() ? "Chain: " : "A: ") + list(info.chain) + "\n";
  if (!info.compare.empty()) out += "B: " + list(info.compare) + "\n";
  return out + "\n";
}

}  // namespace

// Adds the segments into a fresh group; an empty list gives that group unchanged. It serves lists
// of differences as well, where the overall difference is the sum of the segments' differences.
GroupSums overall(const std::vector<GroupSums>& segments) {
  GroupSums all;
  for (const GroupSums& g : segments) all.add(g);
  return all;
}

std::string population_text(const PopulationRunInfo& info, const PopulationTotals& totals) {
  // Names are collected over all segments and chains before anything is printed, so the rows and
  // columns of each group match.
  const std::vector<const GroupSums*> groups = groups_of(totals);
  const std::vector<FigureDefinition> definitions = figure_definitions(groups);
  const std::vector<std::string> placements = placements_seen(groups);
  const std::vector<std::string> networks = networks_seen(groups);
  std::string out = run_heading(info);
  if (totals.compare.empty()) {
    out += single_group_text("Overall", overall(totals.chain), definitions, placements, networks, info.days);
    for (std::size_t i = 0; i < totals.chain.size(); ++i) {
      out += single_group_text("Segment " + info.segments[i], totals.chain[i], definitions, placements, networks,
                               info.days);
    }
    return out;
  }
  // Wraps the three overall groups as totals with a single entry, so that compare_group_text can
  // print them with index 0 like a segment.
  PopulationTotals all;
  all.chain = {overall(totals.chain)};
  all.compare = {overall(totals.compare)};
  all.difference = {overall(totals.difference)};
  out += compare_group_text("Overall", 0, all, definitions, info.days);
  for (std::size_t i = 0; i < totals.chain.size(); ++i) {
    out += compare_group_text("Segment " + info.segments[i], i, totals, definitions, info.days);
  }
  return out;
}

Json population_json(const PopulationRunInfo& info, const PopulationTotals& totals) {
  const std::vector<FigureDefinition> definitions = figure_definitions(groups_of(totals));
  const bool comparing = !totals.compare.empty();
  // The pointers b and d are followed only in a comparison; a single run may pass null for them,
  // as the loop over the segments does.
  auto entry = [&](const GroupSums& a, const GroupSums* b, const GroupSums* d) {
    Json made = {{"chain", group_json(a, definitions, info.days)}};
    if (comparing) {
      made["compare"] = group_json(*b, definitions, info.days);
      made["difference"] = group_json(*d, definitions, info.days, true);
    }
    return made;
  };
  Json segments = Json::array();
  for (std::size_t i = 0; i < totals.chain.size(); ++i) {
    Json segment = {{"name", info.segments[i]}};
    // update adds the keys of the entry after "name", which therefore stays first in the segment.
    segment.update(
        entry(totals.chain[i], comparing ? &totals.compare[i] : nullptr, comparing ? &totals.difference[i] : nullptr));
    segments.push_back(std::move(segment));
  }
  const GroupSums all_a = overall(totals.chain);
  // In a single run these two add up empty lists, and entry then ignores them.
  const GroupSums all_b = overall(totals.compare);
  const GroupSums all_d = overall(totals.difference);
  Json run = {{"population", info.population},
              {"segments", info.segments},
              {"chain", info.chain},
              {"compare", info.compare},
              {"seed", info.seed},
              {"players", info.players},
              {"days", info.days},
              {"shard", info.shard ? Json(std::to_string(info.shard->first) + "/" + std::to_string(info.shard->second))
                                   : Json(nullptr)}};
  // The sums are what read_population_json needs to restore the totals; the figures above cannot
  // replace them.
  Json sums = {{"chain", sums_list(totals.chain)}};
  if (comparing) {
    sums["compare"] = sums_list(totals.compare);
    sums["difference"] = sums_list(totals.difference);
  }
  return {{"run", std::move(run)},
          {"overall", entry(all_a, &all_b, &all_d)},
          {"segments", std::move(segments)},
          {"sums", std::move(sums)}};
}

Result<ReadReport> read_population_json(const Json& report) {
  // Both keys are checked first because report is const: operator[] on a const object must not be
  // used with a key that is absent.
  if (!report.is_object() || !report.contains("run") || !report.contains("sums")) {
    return Error{"not a report of adconfig simulate --population --json (no \"run\" and \"sums\")"};
  }
  ReadReport read;
  // at throws on a missing field and get on a wrong type; both exceptions derive from the one
  // caught below, so a single handler turns them into an Error.
  try {
    const Json& run = report["run"];
    read.info.population = run.at("population").get<std::string>();
    read.info.segments = run.at("segments").get<std::vector<std::string>>();
    read.info.chain = run.at("chain").get<std::vector<std::string>>();
    read.info.compare = run.at("compare").get<std::vector<std::string>>();
    read.info.seed = run.at("seed").get<std::uint64_t>();
    read.info.players = run.at("players").get<std::uint64_t>();
    read.info.days = run.at("days").get<int>();
    // The field must exist, but anything other than a string, such as the null written for a run
    // without shards, leaves info.shard unset.
    if (run.at("shard").is_string()) {
      const std::string shard = run["shard"].get<std::string>();
      unsigned long long k = 0, m = 0;
      char end = 0;
      // The %c is there to catch trailing text: "2/8" fills two fields and passes, "2/8x" fills
      // three and is refused. "0/8" and "9/8" fail the range check, as shards count from 1 to m.
      if (std::sscanf(shard.c_str(), "%llu/%llu%c", &k, &m, &end) != 2 || k < 1 || k > m) {
        return Error{"bad shard \"" + shard + "\""};
      }
      read.info.shard = std::make_pair(std::uint64_t{k}, std::uint64_t{m});
    }
  } catch (const nlohmann::json::exception&) {
    return Error{"\"run\" lacks a field or has one of the wrong kind"};
  }
  // The number of segment names sets the length that each list of sums must have.
  const std::size_t segments = read.info.segments.size();
  const Json& sums = report["sums"];
  if (!sums.is_object() || !sums.contains("chain")) return Error{"\"sums\" needs \"chain\""};
  Result<std::vector<GroupSums>> chain = read_sums_list(sums["chain"], segments, "chain");
  if (!chain) return Error{chain.error()};
  read.totals.chain = std::move(chain.value());
  // The run's compare list decides whether it was a comparison. If it is empty, compare or
  // difference sums in the report are ignored; if not, both are required.
  if (!read.info.compare.empty()) {
    for (const char* part : {"compare", "difference"}) {
      if (!sums.contains(part)) return Error{std::string("\"sums\" needs \"") + part + "\""};
      Result<std::vector<GroupSums>> groups = read_sums_list(sums[part], segments, part);
      if (!groups) return Error{groups.error()};
      (std::string(part) == "compare" ? read.totals.compare : read.totals.difference) = std::move(groups.value());
    }
  }
  return read;
}

}  // namespace fps::tool
