/*
 * Checks the IronSource adapter, above all how it shares the banner slot with AppLovin and AdMob.
 * A loaded banner waits hidden and removes AppLovin's, loadbanner() then displays it and removes
 * AdMob's too, and a failed load hands the slot to AppLovin. The order of requests matters: the
 * interstitial is asked for at creation and the banner one frame later at start, so tests choose
 * how many frames to step to look between the request and its answer. Rewards and the banner flag
 * depend on SDK events, which stop reaching the adapter once it is disabled or destroyed.
 */
#include "adapters/ads_irns_handler.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include "adapter_fixture.h"
#include "adapters/ads_applovin_event_handler.h"
#include "platform/ads/ironsource.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

class IrnSAdapterTest : public AdapterTest {
 protected:
  IrnSAdapterTest() {
    // A live AppLovin adapter is needed in each test because the IronSource one hides its banner
    // or passes the slot to it. Settling it here keeps its start and first answers out of the
    // frames the tests count.
    applovin = ads_object()->add_component<AdsApplovinEventHandler>();
    rt.step();
    rt.step();  // AppLovin's first loads answered
  }
  // Made now; its start (the banner request) comes with the next frame.
  Ref<Ads_IrnSHandler> make() { return ads_object()->add_component<Ads_IrnSHandler>(); }
  // An AppLovin banner on screen, as after an earlier hand-over.
  void applovin_banner_on() {
    applovin->showBanner();
    rt.step();
    ASSERT_TRUE(banner_visible(AdNetwork::AppLovin));
  }

  Ref<AdsApplovinEventHandler> applovin;
};

TEST_F(IrnSAdapterTest, StartsTheSdkAsksForAnInterstitialThenTheBanner) {
  Ref<Ads_IrnSHandler> irns = make();
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Interstitial), 1);  // when created
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Banner), 0);
  rt.step();
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Banner), 1);  // at start
  EXPECT_TRUE(rt.log().contains("[sim] irns started with app key " + mask_secret(store->IronSKey)));
  for (const auto& line : rt.log().lines()) EXPECT_EQ(line.find(store->IronSKey), std::string::npos) << line;
}

TEST_F(IrnSAdapterTest, AFirstBannerRequestTouchesNoOtherBannerAndLoadsHidden) {
  admob->request_admob_smartbanner();
  rt.step();
  applovin_banner_on();
  // The delay keeps the banner request open through the next frame, so the effect of asking can be
  // told apart from the effect of loading.
  ad_exchange().network_settings(AdNetwork::IronSource).latency = 0.5;
  Ref<Ads_IrnSHandler> irns = make();
  rt.step();
  EXPECT_TRUE(banner_visible(AdNetwork::AppLovin));  // the request alone hides nothing
  EXPECT_TRUE(banner_visible(AdNetwork::AdMob));

  rt.advance(1);  // loaded: AppLovin's goes, this one waits hidden
  EXPECT_TRUE(irns->isbanneravailable);
  EXPECT_FALSE(banner_visible(AdNetwork::AppLovin));
  ASSERT_EQ(banners(AdNetwork::IronSource).size(), 1u);
  EXPECT_FALSE(banner_visible(AdNetwork::IronSource));
  // Loading alone leaves AdMob's banner up; it goes only when this one is displayed.
  EXPECT_TRUE(banner_visible(AdNetwork::AdMob));
}

TEST_F(IrnSAdapterTest, LoadBannerAfterALoadDisplaysItWithoutANewRequest) {
  Ref<Ads_IrnSHandler> irns = make();
  // The first frame starts the adapter and asks for the banner, the second brings the answer.
  rt.step(2);
  ASSERT_TRUE(irns->isbanneravailable);
  // AdMob's comes first because a loaded AdMob banner hides AppLovin's; in the other order only
  // one of the two would be showing.
  admob->request_admob_smartbanner();
  rt.step();
  applovin_banner_on();

  irns->loadbanner();
  EXPECT_TRUE(banner_visible(AdNetwork::IronSource));
  EXPECT_FALSE(banner_visible(AdNetwork::AppLovin));
  EXPECT_FALSE(banner_visible(AdNetwork::AdMob));
  // The one request from the start: a banner already loaded is displayed, not asked for again.
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Banner), 1);

  irns->hidebanner();
  EXPECT_FALSE(banner_visible(AdNetwork::IronSource));
  irns->showbanner();
  EXPECT_TRUE(banner_visible(AdNetwork::IronSource));
}

TEST_F(IrnSAdapterTest, ABannerFailureHandsTheSlotToAppLovinAndTheNextLoadBannerAsksAgain) {
  // Created: the video and the interstitial fill; started: the banner fails.
  ad_exchange().script(AdNetwork::IronSource, {Outcome::fill(), Outcome::fill(), Outcome::fail("No fill")});
  // The scripted outcomes are used up in the order of the requests, so the failure reaches the
  // banner only while creation makes exactly two requests before it. A request added there would
  // shift it to another ad.
  Ref<Ads_IrnSHandler> irns = make();
  rt.step(3);  // started, failed, AppLovin's banner answered
  EXPECT_FALSE(irns->isbanneravailable);
  EXPECT_TRUE(banner_visible(AdNetwork::AppLovin));
  EXPECT_EQ(requests(AdNetwork::AppLovin, AdKind::Banner), 1);

  irns->showbanner();  // nothing loaded: nothing shown, nothing asked for
  EXPECT_TRUE(banners(AdNetwork::IronSource).empty());
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Banner), 1);

  // After a failure the flag is false, so this call asks again instead of displaying; the count
  // goes from 1 to 2.
  irns->loadbanner();
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Banner), 2);
}

TEST_F(IrnSAdapterTest, WithNoVideoAvailableTheVideoLoadAsksForAnInterstitial) {
  ad_exchange().network_settings(AdNetwork::IronSource).fill_rate = 0;
  Ref<Ads_IrnSHandler> irns = make();
  rt.step(2);
  // Creation and start have already made requests, so both counts are taken here and only what the
  // video load adds is compared.
  const int inter = requests(AdNetwork::IronSource, AdKind::Interstitial);
  const int video = requests(AdNetwork::IronSource, AdKind::RewardedVideo);
  irns->load_rewardedvideo();
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Interstitial) - inter, 1);
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::RewardedVideo) - video, 0);
  irns->show_rewardedvideo();  // nothing available: nothing shown
  irns->show_instertitial();
  EXPECT_TRUE(ad_exchange().screen().empty());
}

TEST_F(IrnSAdapterTest, AVideoWatchedToTheEndRewardsOnce) {
  Ref<Ads_IrnSHandler> irns = make();
  rt.step(2);
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "skipped");
    rewards = 0;
    // The second pass relies on a video being available again within the two frames after the
    // first close, without a load call from the test.
    ASSERT_TRUE(ironsource::agent().is_rewarded_video_available());
    irns->show_rewardedvideo();
    rt.step();
    ad_exchange().close_top(watched);
    rt.step(2);
    EXPECT_EQ(rewards, watched ? 1 : 0);
  }
}

TEST_F(IrnSAdapterTest, OnceDisabledItHearsNothingAndAnEnableDoesNotSubscribeAgain) {
  Ref<Ads_IrnSHandler> irns = make();
  rt.step();  // started: subscribed, banner asked for
  // Must come after the start, which subscribes, and before the next frame, which answers the
  // banner request; otherwise the adapter would hear the load and set its flag.
  irns->set_enabled(false);
  irns->set_enabled(true);
  rt.step(2);
  EXPECT_FALSE(irns->isbanneravailable);  // the banner loaded, but nobody heard it
  ASSERT_EQ(banners(AdNetwork::IronSource).size(), 1u);
  EXPECT_TRUE(banner_visible(AdNetwork::IronSource));  // so nobody hid it either

  ASSERT_TRUE(ironsource::agent().is_rewarded_video_available());
  // Showing is a direct call to the SDK and still works; the reward depends on an event the
  // adapter no longer hears.
  irns->show_rewardedvideo();
  rt.step();
  ad_exchange().close_top(true);
  rt.step(2);
  EXPECT_EQ(rewards, 0);
}

TEST_F(IrnSAdapterTest, EventsDueAfterTheAdapterIsDestroyedReachNothing) {
  // Keeps the banner's answer back until the adapter is gone; without the delay it could arrive
  // while the adapter still listens.
  ad_exchange().network_settings(AdNetwork::IronSource).latency = 0.5;
  Ref<Ads_IrnSHandler> irns = make();
  rt.step();  // banner asked for
  destroy(ads_object());
  rt.advance(1);
  EXPECT_FALSE(irns);
  // Proves the load did happen, so the visible banner below means that nobody reacted to it.
  EXPECT_TRUE(rt.log().contains("sdk irns loaded banner"));
  ASSERT_EQ(banners(AdNetwork::IronSource).size(), 1u);
  EXPECT_TRUE(banner_visible(AdNetwork::IronSource));  // the SDK showed it; no adapter hid it
}

}  // namespace
}  // namespace fps
