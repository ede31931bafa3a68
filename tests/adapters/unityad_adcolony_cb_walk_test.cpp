// The mediation controller's walk over the engine vendor's network, AdColony and Chartboost,
// through the adapters' role slots: the same three questions of each, the reward through the
// real controller, and the secrets they hand to their SDKs kept out of the log.

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

#include "adapters/adcolony_ads_event_handler.h"
#include "adapters/ads_chartboost_controller.h"
#include "adapters/unity_ads_event_handler.h"
#include "adconfig/reader_xml_controller.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/engine.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

constexpr const char* kUnityId = "U7q2Zk93Lp0x4hTe";
constexpr const char* kAdColonyAppId = "appQ8w1Rt6Yv3Nm5";
constexpr const char* kCbSignature = "Sg4Hx9Jc2Vb7Kd1F";

// The store and the controller of a fresh run, with every id these adapters read; the
// networks answer in the next frame.
struct FreshRun {
  FreshRun() {
    for (int i = 0; i < kAdNetworkCount; ++i) ad_exchange().network_settings(static_cast<AdNetwork>(i)).latency = 0;
    ad_exchange().network_settings(AdNetwork::AdColony).rewarded_ids = {"zone-video"};
    Ref<ReaderXMLController> store = create_object("config")->add_component<ReaderXMLController>();
    store->set_enabled(false);  // no loader chain
    store->UnityId = kUnityId;
    store->Adcolony_AppId = kAdColonyAppId;
    store->AdcolonyId = "zone-inter";
    store->AdcolonyIdVideo = "zone-video";
    store->CBAppId = "cb-app-1";
    store->CBSignId = kCbSignature;
    manager = create_object("manager")->add_component<MainAdsManagerController>();
    MainAdsManagerController::videocomplete->subscribe([this](const void*, const RewardEventArgs&) { ++rewards; });
  }
  TestRuntime rt;
  Ref<MainAdsManagerController> manager;
  int rewards = 0;
};

struct Network {
  const char* keyword;
  AdNetwork network;
  bool has_load;  // the engine vendor's network fetches by itself and is never asked to load
};
const std::vector<Network> kNetworks = {
    {"unityad", AdNetwork::UnityAds, false},
    {"adcolony", AdNetwork::AdColony, true},
    {"cb", AdNetwork::Chartboost, true},
};

void add_adapter(const Ref<SceneObject>& ads, const std::string& keyword) {
  if (keyword == "unityad") ads->add_component<UnityAdsEventHandler>();
  if (keyword == "adcolony") ads->add_component<AdColonyAdsEventHandler>();
  if (keyword == "cb") ads->add_component<AdsChartboostController>();
}

// Ready: the network shows and the walk stops. Not ready: it is asked to load, except the
// network without a load. A video watched to the end is one reward through the controller.
TEST(UnityAdColonyChartboostWalkTest, AReadyNetworkShowsOneNotReadyLoadsAndAWatchedVideoRewardsOnce) {
  for (const Network& n : kNetworks) {
    for (bool video : {false, true}) {
      for (bool ready : {true, false}) {
        SCOPED_TRACE(std::string(n.keyword) + (video ? " video" : " interstitial") + (ready ? " ready" : " not ready"));
        FreshRun run;
        if (!ready) ad_exchange().network_settings(n.network).fill_rate = 0;
        add_adapter(create_object("AdsCaller"), n.keyword);
        run.rt.step(3);  // started, first fills (or failures) heard

        const int before = ad_exchange().request_count(n.network);
        const bool shown =
            video ? run.manager->show_AD_NetworkVideo(n.keyword) : run.manager->show_AD_NetworkInster(n.keyword);
        EXPECT_EQ(shown, ready);
        const auto screen = ad_exchange().screen();
        ASSERT_EQ(screen.size(), ready ? 1u : 0u);
        EXPECT_EQ(ad_exchange().request_count(n.network) - before, !ready && n.has_load ? 1 : 0);
        if (!ready) continue;
        EXPECT_EQ(screen[0].network, n.network);

        run.rt.step();
        ad_exchange().close_top(true);
        run.rt.step(2);
        EXPECT_EQ(run.rewards, video ? 1 : 0);
        EXPECT_EQ(run.rt.log().count("Manager Controller Give Reward."), video ? 1 : 0);
      }
    }
  }
}

// No line shows more of a secret than its first four characters, so all the lines of a run
// together show no more than one of them does.
TEST(UnityAdColonyChartboostWalkTest, NoLineShowsMoreOfASecretThanItsMaskedStart) {
  FreshRun run;
  Ref<SceneObject> ads = create_object("AdsCaller");
  for (const Network& n : kNetworks) add_adapter(ads, n.keyword);
  run.rt.step(3);
  for (const Network& n : kNetworks) {
    run.manager->show_AD_NetworkVideo(n.keyword);
    run.rt.step();
    ad_exchange().close_top(true);
    run.rt.step(2);
  }
  ASSERT_EQ(run.rewards, 3);
  for (const std::string secret : {kUnityId, kAdColonyAppId, kCbSignature}) {
    SCOPED_TRACE(secret);
    bool masked_start_seen = false;
    for (const auto& line : run.rt.log().lines()) {
      masked_start_seen |= line.find(mask_secret(secret)) != std::string::npos;
      // No line shows more than the four characters the mask keeps.
      for (std::size_t at = 0; at + 5 <= secret.size(); ++at) {
        EXPECT_EQ(line.find(secret.substr(at, 5)), std::string::npos) << line;
      }
    }
    EXPECT_TRUE(masked_start_seen);
  }
}

}  // namespace
}  // namespace fps
