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

#include "adapters/adcolony_ads_event_handler.h"
#include "adapters/ads_chartboost_controller.h"
#include "adapters/fb_event_handler.h"
#include "adapters/startapp_event_handler.h"
#include "adapters/unity_ads_event_handler.h"
#include "adconfig/reader_xml_controller.h"
#include "app/scenes/ads_object.h"
#include "mediation/main_ads_manager_controller.h"
#include "mediation/network_roles.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "sim/ads/ad_exchange.h"
#include "sim/ads/sdk_log.h"
#include "sim/testing.h"

namespace {

const char* const kKeywords[] = {"admob",    "fb",       "unityad", "adcolony", "applovin",
                                 "startapp", "myinster", "irns",    "cb"};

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
    // Every network gets a placement id, so every keyword's adapter makes a real request.
    store->AdmobInter = "admob-inter";
    store->FB_InterId = "fb-inter";
    store->UnityId = "unity-game";
    store->Adcolony_AppId = "adcolony-app";
    store->AdcolonyId = "adcolony-inter";
    store->AdcolonyIdVideo = "adcolony-video";
    store->ApplovinKey = "applovin-sdk-key-0123456789";
    store->StartAppId = "startapp-app";
    store->IronSKey = "irns-app-key-abcdef";
    store->CBAppId = "cb-app";
    store->CBSignId = "cb-signature";
    std::string order;
    for (int i = 0; i < keywords; ++i) order += std::string(i ? "," : "") + kKeywords[i % 9];
    fps::ReaderXMLController::add_adorderHandler(0, order);
    // The game's own ads object, then any network adapter it does not carry yet, so that no
    // keyword of the list falls through to the missing-adapter line.
    fps::Ref<fps::SceneObject> ads = fps::instantiate(fps::app::ads_object_template());
    if (!fps::NetworkRoles::interstitial->find("fb")) ads->add_component<fps::FBEventHandler>();
    if (!fps::NetworkRoles::interstitial->find("unityad")) ads->add_component<fps::UnityAdsEventHandler>();
    if (!fps::NetworkRoles::interstitial->find("adcolony")) ads->add_component<fps::AdColonyAdsEventHandler>();
    if (!fps::NetworkRoles::startapp.get()) ads->add_component<fps::StartAppEventHandler>();
    if (!fps::NetworkRoles::interstitial->find("cb")) ads->add_component<fps::AdsChartboostController>();
    rt.step(2);
    manager = fps::MainAdsManagerController::instance.get();  // set when it starts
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

// The walk's own lines, replayed: the same number, lengths and text as one walk writes,
// recorded from a walk on the same ads object.
void BM_WalkLines(benchmark::State& state) {
  const int keywords = static_cast<int>(state.range(0));
  std::vector<std::string> lines;
  {
    AdsRun run(keywords);
    run.manager->show_AD_Inster_NOW(0);
    lines = run.rt.log().lines();
  }
  fps::TestRuntime rt;
  std::int64_t n = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) fps::log(line);
    if ((++n & 1023) == 0) rt.log().clear();
  }
  state.counters["lines_per_walk"] = static_cast<double>(lines.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkLines)->Arg(9);

// The honest floor of the walk: its lines plus the exchange requests it makes (the same
// networks, ids and kinds, recorded from one walk), with nobody listening for the outcomes.
// What the walk costs above this is the adapters' and SDK objects' own bookkeeping.
void BM_WalkLinesAndRequests(benchmark::State& state) {
  const int keywords = static_cast<int>(state.range(0));
  std::vector<std::string> lines;
  std::vector<fps::AdRequest> requests;
  {
    AdsRun run(keywords);
    const std::size_t before = fps::ad_exchange().requests().size();
    run.manager->show_AD_Inster_NOW(0);
    lines = run.rt.log().lines();
    const auto& made = fps::ad_exchange().requests();
    requests.assign(made.begin() + static_cast<std::ptrdiff_t>(before), made.end());
  }
  auto run = std::make_unique<fps::TestRuntime>();
  const std::weak_ptr<fps::AdEventSink> nobody;
  std::int64_t n = 0;
  for (auto _ : state) {
    for (const std::string& line : lines) fps::log(line);
    fps::SimAdExchange& ex = fps::ad_exchange();
    for (const fps::AdRequest& r : requests) ex.request(r.network, r.placement_id, r.kind, nobody, r.format);
    if ((++n & 1023) == 0) run->log().clear();
    if ((n & 4095) == 0) {
      state.PauseTiming();
      run.reset();
      run = std::make_unique<fps::TestRuntime>();
      state.ResumeTiming();
    }
  }
  state.counters["lines_per_walk"] = static_cast<double>(lines.size());
  state.counters["requests_per_walk"] = static_cast<double>(requests.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WalkLinesAndRequests)->Arg(9);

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
