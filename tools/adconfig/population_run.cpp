/*
 * Plays a range of numbered players through one or two chains of documents and sums the outcome
 * per segment. Worker threads draw blocks of player numbers from a shared counter, derive each
 * player's plan from the seed and number, and run its sessions in order on storage that lasts for
 * that player and chain. The resulting tallies go into the worker's own totals, so adding takes no
 * lock. A failed session stops the workers, and the run then returns an error in place of totals.
 */
#include "tools/adconfig/population_run.h"

#include <mutex>
#include <optional>
#include <thread>

#include "tools/adconfig/memory_backends.h"

namespace fps::tool {
namespace {

// Players are handed out in blocks: fewer trips to the shared counter, still even work.
constexpr std::uint64_t kBlock = 16;

// The session's setup: the chain as the connection lets it load (offline: the local
// document alone), the segment's market with the session's latencies, the player's storage.
SimulationSetup session_setup(const PopulationSetup& run, const std::vector<SimulationDocument>& chain,
                              const Segment& segment, const SessionPlan& plan, const std::shared_ptr<Files>& files,
                              const std::shared_ptr<SettingsStore>& settings) {
  SimulationSetup setup;
  const bool offline = plan.reachability == NetworkReachability::NotReachable;
  // The minimum keeps an empty chain valid: it yields an empty range, not an iterator past the
  // end.
  setup.documents.assign(chain.begin(), offline ? chain.begin() + std::min<std::size_t>(1, chain.size()) : chain.end());
  setup.seed = plan.seed;
  setup.platform = run.platform;
  setup.moments = plan.moments;
  setup.waits = plan.waits;
  setup.reachability = plan.reachability;
  setup.house_ad_cached = run.house_ad_cached;
  setup.files = files;
  setup.settings = settings;
  // Segment and plan are captured by reference, so both must outlive the setup; run_player uses it
  // up within one call while it holds both.
  setup.market = [&segment, &plan](SimAdExchange& exchange) {
    for (int n = 0; n < kAdNetworkCount; ++n) {
      NetworkSettings& settings = exchange.network_settings(static_cast<AdNetwork>(n));
      settings.fill_rate = 0;  // a network the file does not list never fills
      for (int f = 0; f < kAdFormatCount; ++f) {
        const std::optional<FormatMarket>& market =
            segment.markets[static_cast<std::size_t>(n)][static_cast<std::size_t>(f)];
        if (!market) continue;
        settings.format_fill_rate[static_cast<std::size_t>(f)] = market->fill;
        settings.format_latency[static_cast<std::size_t>(f)] =
            plan.latency[static_cast<std::size_t>(n)][static_cast<std::size_t>(f)];
      }
    }
  };
  return setup;
}

// One player's sessions with one chain, each a fresh runtime on the player's storage.
Result<PlayerTally> run_player(const PopulationSetup& run, const std::vector<SimulationDocument>& chain,
                               const PlayerPlan& plan) {
  const Segment& segment = run.population->segments[plan.segment];
  // Made once per call, outside the loop, so later sessions find what earlier ones stored, while
  // the second chain starts again from empty storage.
  auto files = std::make_shared<MemoryFiles>();
  auto settings = std::make_shared<MemorySettings>();
  PlayerTally tally;
  for (const SessionPlan& session : plan.sessions) {
    Result<SimulationResult> result = run_simulation(session_setup(run, chain, segment, session, files, settings));
    if (!result) return Error{result.error()};
    count_session(result.value(), segment, tally);
  }
  return tally;
}

// The workers index these vectors by segment without a bounds check, so they need their full size
// before the first player is added.
PopulationTotals empty_totals(const PopulationSetup& run) {
  PopulationTotals totals;
  const std::size_t segments = run.population->segments.size();
  totals.chain.resize(segments);
  if (!run.compare.empty()) {
    totals.compare.resize(segments);
    totals.difference.resize(segments);
  }
  return totals;
}

}  // namespace

void PopulationTotals::add(const PopulationTotals& other) {
  auto add_all = [](std::vector<GroupSums>& into, const std::vector<GroupSums>& from) {
    if (into.size() < from.size()) into.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) into[i].add(from[i]);
  };
  add_all(chain, other.chain);
  add_all(compare, other.compare);
  add_all(difference, other.difference);
}

std::pair<std::uint64_t, std::uint64_t> shard_players(std::uint64_t players, std::uint64_t k, std::uint64_t m) {
  // The product is widened so it cannot overflow before the division. Ten players in 3 shards give
  // the bounds 0, 3, 6 and 10: neighbours share a bound, so no player is lost or run twice. It
  // needs k from 1 and m above 0.
  const auto at = [players, m](std::uint64_t i) {
    return static_cast<std::uint64_t>(static_cast<unsigned __int128>(players) * i / m);
  };
  return {at(k - 1), at(k)};
}

Result<PopulationTotals> run_population(const PopulationSetup& setup, std::atomic<std::uint64_t>* done) {
  const int threads = std::max(1, setup.threads);
  std::vector<PopulationTotals> totals(static_cast<std::size_t>(threads), empty_totals(setup));
  std::atomic<std::uint64_t> next{setup.first};
  std::mutex failure_mutex;
  std::optional<std::string> failure;
  std::atomic<bool> failed{false};

  auto work = [&](PopulationTotals& mine) {
    while (!failed.load(std::memory_order_relaxed)) {
      // With players 0 to 39 the blocks start at 0, 16 and 32, the last cut to 8 players; the next
      // draw gets 48 and ends the worker.
      const std::uint64_t from = next.fetch_add(kBlock);
      if (from >= setup.last) return;
      const std::uint64_t to = std::min(setup.last, from + kBlock);
      for (std::uint64_t player = from; player < to; ++player) {
        const PlayerPlan plan = plan_player(*setup.population, setup.seed, player, setup.days);
        Result<PlayerTally> chain = run_player(setup, setup.chain, plan);
        std::optional<Result<PlayerTally>> compare;
        if (chain && !setup.compare.empty()) compare = run_player(setup, setup.compare, plan);
        const Result<PlayerTally>* broken = !chain ? &chain : (compare && !*compare ? &*compare : nullptr);
        if (broken != nullptr) {
          std::lock_guard<std::mutex> lock(failure_mutex);
          // The first failure to take the lock is kept; other workers notice the flag only between
          // blocks.
          if (!failure) failure = broken->error();
          failed = true;
          return;
        }
        mine.chain[plan.segment].add(chain.value());
        if (compare) {
          mine.compare[plan.segment].add(compare->value());
          // Subtracted player by player, since the squares of the differences cannot be derived
          // from the two chains' separate sums.
          mine.difference[plan.segment].add(difference(compare->value(), chain.value()));
        }
        if (done != nullptr) done->fetch_add(1, std::memory_order_relaxed);
      }
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(totals[static_cast<std::size_t>(t)]));
  work(totals[0]);
  // Joining comes first, so that failure and the workers' totals can be read below without a lock.
  for (std::thread& thread : pool) thread.join();
  if (failure) return Error{*failure};
  PopulationTotals all = empty_totals(setup);
  for (const PopulationTotals& part : totals) all.add(part);
  return all;
}

}  // namespace fps::tool
