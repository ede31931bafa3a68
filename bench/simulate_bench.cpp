// Speed of the publisher's simulator (adconfig simulate): a thousand pauses a minute apart
// on the sample local document, every network filling. Reported as simulated seconds of the
// game's clock per wall-clock second (the "sim_seconds_per_second" counter; the aim is at
// least 50,000), runtime set-up and document walk included; per second of real time.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tools/adconfig/ad_simulation.h"

namespace {

std::string sample_local_document() {
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/assets/config/local.xml", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void BM_SimulatePausesAMinuteApart(benchmark::State& state) {
  fps::tool::SimulationSetup setup;
  setup.documents.push_back({"local.xml", sample_local_document(), fps::XMLType::local});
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

}  // namespace
