#pragma once
// The report of a population run, as text, JSON (with the sums a merge reads back) and the
// description of the run that a merge checks shard against shard.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/adconfig/population_run.h"

namespace fps::tool {

// What was run: shards of one run agree on all of it but the shard.
struct PopulationRunInfo {
  std::string population;             // the file, as given
  std::vector<std::string> segments;  // names, in order
  std::vector<std::string> chain;     // document paths
  std::vector<std::string> compare;   // empty: no comparison
  std::uint64_t seed = 1;
  std::uint64_t players = 0;  // of the whole run
  int days = 1;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> shard;  // k of m
  bool operator==(const PopulationRunInfo&) const = default;
};

std::string population_text(const PopulationRunInfo& info, const PopulationTotals& totals);
nlohmann::ordered_json population_json(const PopulationRunInfo& info, const PopulationTotals& totals);

// A report's run and sums, read back (adconfig merge); the error says what is missing.
struct ReadReport {
  PopulationRunInfo info;
  PopulationTotals totals;
};
Result<ReadReport> read_population_json(const nlohmann::ordered_json& report);

// The overall totals: every segment's added up.
GroupSums overall(const std::vector<GroupSums>& segments);

}  // namespace fps::tool
