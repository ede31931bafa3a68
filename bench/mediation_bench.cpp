// Speed of one interstitial walk over a nine-keyword order list with no network ready: every
// network is asked, every one that can load makes its request on the simulated exchange and
// writes its log line, and the fallback rotation runs to its limit. Beside it, the floor:
// nine log lines of the same length into the same log capture, which is what the walk must
// write at the least.
//
// Both runs clear the log capture every 1024 iterations, and the walk starts a fresh run
// every 4096 (outside the timing), so neither measures a log or an exchange history that
// grows without bound.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "adapters/ads_applovin_event_handler.h"
#include "adapters/ads_irns_handler.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/adscaller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "runtime/testing.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"

namespace {

const char* const kKeywords[] = {"admob", "fb", "unityad", "adcolony", "applovin", "startapp", "myinster", "irns", "cb"};

// One process with the ads object; no network fills and no answer comes within the run.
struct AdsRun {
  explicit AdsRun(int keywords) {
    for (int i = 0; i < fps::kAdNetworkCount; ++i) {
      fps::NetworkSettings& net = fps::ad_exchange().network_settings(static_cast<fps::AdNetwork>(i));
      net.fill_rate = 0;
      net.latency = 1e9;
    }
    auto store = fps::create_object("config")->add_component<fps::ReaderXMLController>();
    store->set_enabled(false);
    store->AdmobInter = "admob-inter";
    store->ApplovinKey = "applovin-sdk-key-0123456789";
    store->IronSKey = "irns-app-key-abcdef";
    std::string order;
    for (int i = 0; i < keywords; ++i) order += std::string(i ? "," : "") + kKeywords[i % 9];
    fps::ReaderXMLController::add_adorderHandler(0, order);
    auto ads = fps::create_object("AdsCaller");
    ads->add_component<fps::Adscaller>();
    manager = ads->add_component<fps::MainAdsManagerController>();
    ads->add_component<fps::AdsApplovinEventHandler>();
    ads->add_component<fps::Ads_IrnSHandler>();
    rt.step(2);
    rt.log().clear();
  }
  fps::TestRuntime rt;
  fps::Ref<fps::MainAdsManagerController> manager;
};

void BM_InterstitialWalkNoneReady(benchmark::State& state) {
  const int keywords = static_cast<int>(state.range(0));
  auto run = std::make_unique<AdsRun>(keywords);
  std::size_t lines = 0;
  std::int64_t n = 0;
  for (auto _ : state) {
    run->manager->show_AD_Inster_NOW(0);
    if ((++n & 1023) == 0) {
      lines += run->rt.log().lines().size();
      run->rt.log().clear();
    }
    if ((n & 4095) == 0) {
      state.PauseTiming();
      run.reset();
      run = std::make_unique<AdsRun>(keywords);
      state.ResumeTiming();
    }
  }
  lines += run->rt.log().lines().size();
  state.counters["lines_per_walk"] = static_cast<double>(lines) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InterstitialWalkNoneReady)->Arg(9);

void BM_LogLines(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  fps::TestRuntime rt;
  const std::string line =
      fps::sdk_log_line(fps::AdNetwork::AdMob, fps::SdkWhat::load, fps::SdkFormat::interstitial, "admob-inter");
  std::int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) fps::log(line);
    if ((++n & 1023) == 0) rt.log().clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLines)->Arg(9);

}  // namespace
