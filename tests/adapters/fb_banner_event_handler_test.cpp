#include "adapters/fb_banner_event_handler.h"

#include <gtest/gtest.h>

#include "adapter_fixture.h"
#include "adapters/ads_applovin_event_handler.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

class FbBannerTest : public AdapterTest {
 protected:
  FbBannerTest() {
    banner = ads_object()->add_component<FB_BannerEventHandler>();
    rt.step();  // started: the banner is off
  }
  Ref<FB_BannerEventHandler> banner;
};

TEST_F(FbBannerTest, WithoutAPlacementIdTheSlotGoesToAdMobAtOnce) {
  store->FB_BannerId = "";
  banner->load_Banner();
  EXPECT_EQ(banner->adView, nullptr);
  EXPECT_EQ(requests(AdNetwork::AudienceNetwork, AdKind::Banner), 0);
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner), 1);  // in the same call
  EXPECT_FALSE(banner->is_baner_on);
}

TEST_F(FbBannerTest, ALoadedBannerTakesTheTopSlotFromAdMobAndAppLovin) {
  Ref<AdsApplovinEventHandler> applovin = ads_object()->add_component<AdsApplovinEventHandler>();
  rt.step();
  admob->request_admob_smartbanner();
  rt.step();  // (a loaded AdMob banner hides AppLovin's, so AppLovin's comes second)
  applovin->showBanner();
  rt.step();
  ASSERT_TRUE(banner_visible(AdNetwork::AdMob));
  ASSERT_TRUE(banner_visible(AdNetwork::AppLovin));

  banner->load_Banner();
  EXPECT_FALSE(banner->is_baner_on);  // loading
  rt.step();
  EXPECT_TRUE(banner->is_baner_on);
  EXPECT_TRUE(rt.log().contains("Ad viewbaner loaded."));
  ASSERT_EQ(banners(AdNetwork::AudienceNetwork).size(), 1u);
  EXPECT_EQ(banners(AdNetwork::AudienceNetwork)[0].position, "top");
  EXPECT_TRUE(banner_visible(AdNetwork::AudienceNetwork));
  EXPECT_FALSE(banner_visible(AdNetwork::AdMob));
  EXPECT_FALSE(banner_visible(AdNetwork::AppLovin));
}

TEST_F(FbBannerTest, AFailedLoadHandsTheSlotToAdMobAndLogsTheNetworksText) {
  ad_exchange().script(AdNetwork::AudienceNetwork, {Outcome::fail("No fill")});
  banner->load_Banner();
  rt.step();
  EXPECT_FALSE(banner->is_baner_on);
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner), 1);
  EXPECT_TRUE(rt.log().contains("Ad viewbaver failed to load with error: No fill"));
  EXPECT_TRUE(banners(AdNetwork::AudienceNetwork).empty());
}

TEST_F(FbBannerTest, TakingTheBannerDownDisposesOnlyABannerThatIsOn) {
  // Nothing on: nothing disposed, the line is still written.
  banner->ondestroy_Banner();
  EXPECT_EQ(rt.log().count("AdViewTest was destroyed!"), 1);
  EXPECT_EQ(rt.log().count("sdk fb destroy banner fb-banner-1"), 0);

  banner->load_Banner();
  rt.step();
  ASSERT_TRUE(banner_visible(AdNetwork::AudienceNetwork));
  banner->ondestroy_Banner();
  EXPECT_FALSE(banner->is_baner_on);
  EXPECT_TRUE(banners(AdNetwork::AudienceNetwork).empty());
  EXPECT_FALSE(banner->adView->is_valid());
  EXPECT_EQ(rt.log().count("AdViewTest was destroyed!"), 2);
}

// Two loads before the first answers: the first view is disposed and, whatever its answer
// would have been, only the second one's answer counts.
TEST_F(FbBannerTest, ASecondLoadReplacesTheFirstViewAndOnlyItsAnswerCounts) {
  struct Case {
    const char* name;
    Outcome first, second;
    bool on;
    int admob_requests;
  };
  const std::vector<Case> cases = {
      {"both fill", Outcome::fill(), Outcome::fill().after(0.5), true, 0},
      {"first would fail", Outcome::fail("No fill"), Outcome::fill().after(0.5), true, 0},
      {"first would fill, second fails", Outcome::fill(), Outcome::fail("No fill").after(0.5), false, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    banner->ondestroy_Banner();  // back to off
    rt.log().clear();
    const int admob_before = requests(AdNetwork::AdMob, AdKind::Banner);

    ad_exchange().script(AdNetwork::AudienceNetwork, {c.first, c.second});
    banner->load_Banner();
    banner->load_Banner();
    rt.advance(1);
    EXPECT_EQ(banner->is_baner_on, c.on);
    EXPECT_EQ(banners(AdNetwork::AudienceNetwork).size(), c.on ? 1u : 0u);
    EXPECT_EQ(rt.log().count("Ad viewbaner loaded."), c.on ? 1 : 0);
    EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner) - admob_before, c.admob_requests);
    EXPECT_EQ(rt.log().count("sdk fb destroy banner fb-banner-1"), 1);  // the first view
  }
}

TEST_F(FbBannerTest, NothingReachesTheAdapterOnceItsObjectIsDestroyed) {
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 0.25;
  banner->load_Banner();
  destroy(ads_object());
  rt.advance(1);
  EXPECT_FALSE(rt.log().contains("Ad viewbaner loaded."));
  EXPECT_TRUE(banners(AdNetwork::AudienceNetwork).empty());
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner), 0);
}

TEST_F(FbBannerTest, ABannerOnScreenLeavesWithTheAdapter) {
  banner->load_Banner();
  rt.step();
  ASSERT_TRUE(banner_visible(AdNetwork::AudienceNetwork));
  destroy(ads_object());
  rt.step();
  EXPECT_TRUE(banners(AdNetwork::AudienceNetwork).empty());
}

// Adscaller asks for the banner while the ads object is being made; with no network delay the
// answer comes in the next frame, before the new component's start, and must stay heard.
TEST_F(AdapterTest, ABannerThatLoadsBeforeTheComponentStartsStaysOn) {
  Ref<FB_BannerEventHandler> banner = ads_object()->add_component<FB_BannerEventHandler>();
  banner->load_Banner();
  rt.step();  // the answer, then the component's start
  EXPECT_TRUE(banner->is_baner_on);
  EXPECT_TRUE(banner_visible(AdNetwork::AudienceNetwork));
  rt.step();
  EXPECT_TRUE(banner->is_baner_on);
}

}  // namespace
}  // namespace fps
