// Speed of the publisher's simulator (adconfig simulate).
//
// BM_SimulatePausesAMinuteApart: a thousand pauses a minute apart on the sample local
// document, every network filling. Reported as simulated seconds of the game's clock per
// wall-clock second (the "sim_seconds_per_second" counter; the aim is at least 50,000),
// runtime set-up and document walk included; per second of real time.
//
// BM_PopulationTenMinuteSessions/T: players of ten-minute sessions (a moment a minute on
// average, the sample chain of three documents on wifi) on T threads, as simulate
// --population runs them. "sessions_per_second" overall and "per_thread" (the aim is at least
// 2,000 a thread); the run on every core also reports "scaling", its rate over T times the
// one-thread rate (the aim is at least 0.8).
//
// BM_MachineScaling/T: the same scaling for a loop of arithmetic alone, touching no memory:
// what the machine itself gives T threads just then. On a machine other programs keep busy,
// the population's scaling is to be read against this one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/adconfig/ad_simulation.h"
#include "tools/adconfig/population_run.h"

namespace {

std::string sample_document(const std::string& name) {
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/assets/config/" + name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_SimulatePausesAMinuteApart(benchmark::State& state) {
  fps::tool::SimulationSetup setup;
  setup.documents.push_back({"local.xml", sample_document("local.xml"), fps::XMLType::local});
  setup.moments.assign(static_cast<std::size_t>(state.range(0)), fps::AdMoment::pause);
  setup.every = 60;
  double simulated = 0;
  for (auto _ : state) {
    auto result = fps::tool::run_simulation(setup);
    if (!result) {
      state.SkipWithError(result.error().c_str());
      return;
    }
    simulated += result.value().simulated_seconds;
    benchmark::DoNotOptimize(result);
  }
  state.counters["sim_seconds_per_second"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatePausesAMinuteApart)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

fps::tool::Population ten_minute_players() {
  fps::tool::Segment segment;
  segment.name = "ten minutes";
  segment.offline = 0;
  segment.carrier = 0;
  segment.wifi = 1;
  segment.session_minutes = {10, 0};
  segment.moments_per_minute = {0.3, 0.3, 0.2, 0.1, 0.1};  // pause, fail, select, exit, video
  for (int n = 0; n < fps::kAdNetworkCount; ++n) {
    for (int f = 0; f < fps::kAdFormatCount; ++f) {
      segment.markets[static_cast<std::size_t>(n)][static_cast<std::size_t>(f)] =
          fps::tool::FormatMarket{0.7, {0.8, 0.5}, 5};
    }
  }
  return fps::tool::Population{{segment}};
}

int all_threads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

void BM_PopulationTenMinuteSessions(benchmark::State& state) {
  static double one_thread_rate = 0;
  const fps::tool::Population population = ten_minute_players();
  fps::tool::PopulationSetup setup;
  setup.population = &population;
  setup.chain = {{"local.xml", sample_document("local.xml"), fps::XMLType::local},
                 {"account.xml", sample_document("account.xml"), fps::XMLType::Acount},
                 {"global.xml", sample_document("global.xml"), fps::XMLType::Global}};
  setup.threads = static_cast<int>(state.range(0));
  const std::uint64_t players = 200 * static_cast<std::uint64_t>(setup.threads);
  double sessions = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    setup.first = setup.last;
    setup.last = setup.first + players;  // new players each round
    auto totals = fps::tool::run_population(setup);
    if (!totals) {
      state.SkipWithError(totals.error().c_str());
      return;
    }
    sessions += static_cast<double>(totals.value().chain[0].sessions.sum);
  }
  const double rate = sessions / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["sessions_per_second"] = rate;
  state.counters["per_thread"] = rate / setup.threads;
  if (setup.threads == 1) one_thread_rate = rate;
  if (setup.threads > 1 && one_thread_rate > 0) state.counters["scaling"] = rate / (setup.threads * one_thread_rate);
}
BENCHMARK(BM_PopulationTenMinuteSessions)->Arg(1)->Arg(all_threads())->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_MachineScaling(benchmark::State& state) {
  static double one_thread_rate = 0;
  const int threads = static_cast<int>(state.range(0));
  constexpr long kSteps = 20'000'000;
  double rounds = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([] {
        double x = 0;
        for (long i = 0; i < kSteps; ++i) {
          x += 1e-9;
          benchmark::DoNotOptimize(x);
        }
      });
    }
    for (std::thread& thread : pool) thread.join();
    rounds += threads;
  }
  const double rate = rounds / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (threads == 1) one_thread_rate = rate;
  if (threads > 1 && one_thread_rate > 0) state.counters["scaling"] = rate / (threads * one_thread_rate);
}
BENCHMARK(BM_MachineScaling)->Arg(1)->Arg(all_threads())->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
