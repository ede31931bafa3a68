#pragma once
// Runs a population of players, or two chains over the same players, on several threads:
// each thread makes one runtime after another (a session is one run of the game's process,
// with the game's ads object, walks and simulated market) and adds each player's tally to
// totals of its own; the threads' totals are added at the end. The totals are whole
// numbers, so they do not depend on how many threads ran or which player ran where.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/adconfig/population.h"
#include "tools/adconfig/population_tally.h"

namespace fps::tool {

struct PopulationSetup {
  const Population* population = nullptr;
  std::vector<SimulationDocument> chain;    // in chain order
  std::vector<SimulationDocument> compare;  // the second chain; empty: no comparison
  RuntimePlatform platform = RuntimePlatform::Android;
  bool house_ad_cached = false;
  std::uint64_t seed = 1;
  int days = 1;
  // The players run: numbers first to last - 1 of the whole population (a shard's part).
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  int threads = 1;
};

// Per segment, in the population's order.
struct PopulationTotals {
  std::vector<GroupSums> chain;
  std::vector<GroupSums> compare;     // empty without a comparison
  std::vector<GroupSums> difference;  // compare less chain, player by player
  void add(const PopulationTotals& other);
  bool operator==(const PopulationTotals&) const = default;
};

// Fails only on a document that does not parse. `done` (if given) counts the players
// finished, for a progress line read on another thread.
Result<PopulationTotals> run_population(const PopulationSetup& setup, std::atomic<std::uint64_t>* done = nullptr);

// The players of shard `k` (1..m) of `players`: [first, last).
std::pair<std::uint64_t, std::uint64_t> shard_players(std::uint64_t players, std::uint64_t k, std::uint64_t m);

}  // namespace fps::tool
