// The contract the mediation controller's walk relies on, for the adapters that answer
// readiness from their network: the controller's own dispatchers drive them here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapters/ads_applovin_event_handler.h"
#include "adapters/ads_irns_handler.h"
#include "mediation/main_ads_manager_controller.h"
#include "platform/engine.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

// The walk asks each adapter the same three questions: a ready network shows, one that is
// not ready is asked to load. For ironSource's video the load is an interstitial load.
TEST(NetworkWalkTest, AReadyNetworkShowsAndOneNotReadyIsAskedToLoad) {
  struct Case {
    const char* keyword;
    bool video;
    bool ready;
    AdKind load_kind;
  };
  const std::vector<Case> cases = {
      {"applovin", false, true, AdKind::Interstitial}, {"applovin", false, false, AdKind::Interstitial},
      {"applovin", true, true, AdKind::RewardedVideo}, {"applovin", true, false, AdKind::RewardedVideo},
      {"irns", false, true, AdKind::Interstitial},     {"irns", false, false, AdKind::Interstitial},
      {"irns", true, true, AdKind::RewardedVideo},     {"irns", true, false, AdKind::Interstitial},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + (c.video ? " video" : " interstitial") + (c.ready ? " ready" : " not ready"));
    TestRuntime fresh;
    for (int i = 0; i < kAdNetworkCount; ++i) ad_exchange().network_settings(static_cast<AdNetwork>(i)).latency = 0;
    const AdNetwork network = std::string(c.keyword) == "irns" ? AdNetwork::IronSource : AdNetwork::AppLovin;
    if (!c.ready) ad_exchange().network_settings(network).fill_rate = 0;
    Ref<MainAdsManagerController> walk = create_object("manager")->add_component<MainAdsManagerController>();
    Ref<SceneObject> ads = create_object("AdsCaller");
    ads->add_component<AdsApplovinEventHandler>();
    ads->add_component<Ads_IrnSHandler>();
    fresh.advance(0.5);  // started, first loads answered

    auto count = [&] {
      int n = 0;
      for (const auto& r : ad_exchange().requests()) n += r.network == network && r.kind == c.load_kind;
      return n;
    };
    const int before = count();
    const bool shown = c.video ? walk->show_AD_NetworkVideo(c.keyword) : walk->show_AD_NetworkInster(c.keyword);
    EXPECT_EQ(shown, c.ready);
    const auto screen = ad_exchange().screen();
    EXPECT_EQ(screen.size(), c.ready ? 1u : 0u);
    if (c.ready && !screen.empty()) {
      EXPECT_EQ(screen[0].network, network);
      EXPECT_EQ(screen[0].kind, c.video ? AdKind::RewardedVideo : AdKind::Interstitial);
    }
    EXPECT_EQ(count() - before, c.ready ? 0 : 1);
  }
}

}  // namespace
}  // namespace fps
