#include "adapters/adcolony_ads_event_handler.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

#include "adapter_fixture.h"
#include "adapters/consent.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

class AdColonyAdapterTest : public AdapterTest {
 protected:
  AdColonyAdapterTest() {
    store->Adcolony_AppId = "adcolony-app-id-7788";
    store->AdcolonyId = "zone-inter";
    store->AdcolonyIdVideo = "zone-video";
    ad_exchange().network_settings(AdNetwork::AdColony).rewarded_ids = {"zone-video"};
  }
  // Made and started; both zones are requested then and fill in the next frame.
  Ref<AdColonyAdsEventHandler> start() {
    adc = ads_object()->add_component<AdColonyAdsEventHandler>();
    rt.step();
    return adc;
  }
  // The requests of one zone, in order.
  int zone_requests(const std::string& zone) const {
    int n = 0;
    for (const auto& r : ad_exchange().requests()) n += r.network == AdNetwork::AdColony && r.placement_id == zone;
    return n;
  }
  // Shows the zone's ad and lets it close in the next frames.
  void show_and_close(bool video, bool watched = true) {
    video ? adc->Play_VideoAd() : adc->PlayAd();
    rt.step();
    ad_exchange().close_top(watched);
    rt.step();
  }

  Ref<AdColonyAdsEventHandler> adc;
};

TEST_F(AdColonyAdapterTest, StartConfiguresBothZonesWithTheConsentSettingAndRequestsVideoFirst) {
  start();
  EXPECT_TRUE(rt.log().contains("[sim] adcolony configured with app id " + mask_secret("adcolony-app-id-7788") +
                                ", zones zone-inter, zone-video"));
  EXPECT_TRUE(
      rt.log().contains("[sim] adcolony options: orientation all, user id \"foo\", GDPR required true, consent \"1\""));
  const auto& asked = ad_exchange().requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].placement_id, "zone-video");
  EXPECT_EQ(asked[1].placement_id, "zone-inter");
  EXPECT_TRUE(rt.log().contains("[sim] adcolony zone zone-video: pre-popup off, post-popup off"));
  EXPECT_FALSE(adc->is_Available_interst);
  rt.step();
  EXPECT_TRUE(adc->is_Available_interst);
  EXPECT_TRUE(adc->is_Available_video);
  ASSERT_TRUE(adc->_ad && adc->video_ad);
  EXPECT_FALSE(adc->_ad->ad_options().has_value());  // the interstitial zone's own settings
  ASSERT_TRUE(adc->video_ad->ad_options().has_value());
  EXPECT_FALSE(adc->video_ad->ad_options()->show_pre_popup);
  EXPECT_FALSE(adc->video_ad->ad_options()->show_post_popup);
  EXPECT_EQ(rt.log().count("adcolony ad SIMPLE onreqinst"), 2);
}

TEST_F(AdColonyAdapterTest, AConsentSettingOfTheRunReachesTheSdk) {
  AdConsent::setting->consent_given = false;
  AdConsent::setting->gdpr_required = false;
  start();
  EXPECT_TRUE(rt.log().contains(
      "[sim] adcolony options: orientation all, user id \"foo\", GDPR required false, consent \"0\""));
}

TEST_F(AdColonyAdapterTest, OffAndroidBothFlagsStayFalseAndRequestsDoNothing) {
  rt.device().set_platform(RuntimePlatform::IPhonePlayer);
  start();
  adc->RequestAd();
  adc->Adcolony_Videoads();
  rt.step(2);
  EXPECT_FALSE(adc->is_Available_interst);
  EXPECT_FALSE(adc->is_Available_video);
  EXPECT_TRUE(ad_exchange().requests().empty());
  EXPECT_FALSE(manager->show_AD_NetworkInster("adcolony"));
}

TEST_F(AdColonyAdapterTest, ShowingLogsAndAClosedAdLeavesTheZoneNotReadyWithoutANewRequest) {
  start();
  rt.step();
  show_and_close(false);
  EXPECT_EQ(rt.log().count("adc ad is persent"), 1);
  EXPECT_FALSE(adc->is_Available_interst);
  EXPECT_TRUE(adc->is_Available_video);
  EXPECT_EQ(zone_requests("zone-inter"), 1);
  rt.advance(1);
  EXPECT_FALSE(adc->is_Available_interst);  // until the controller asks again
  adc->RequestAd();
  rt.step();
  EXPECT_TRUE(adc->is_Available_interst);
}

TEST_F(AdColonyAdapterTest, ShowingWithoutAnAdDoesNothingAndLogsNothing) {
  ad_exchange().network_settings(AdNetwork::AdColony).fill_rate = 0;
  start();
  rt.step();
  adc->PlayAd();
  adc->Play_VideoAd();
  EXPECT_FALSE(rt.log().contains("adc ad is persent"));
  EXPECT_TRUE(ad_exchange().screen().empty());
}

TEST_F(AdColonyAdapterTest, AnExpiringAdClearsItsZonesFlagAndStaysStored) {
  ad_exchange().network_settings(AdNetwork::AdColony).expiry = 2;
  start();
  rt.step();
  const adcolony::Ad inter = adc->_ad;
  rt.advance(2.5);
  EXPECT_FALSE(adc->is_Available_interst);
  EXPECT_FALSE(adc->is_Available_video);
  EXPECT_EQ(adc->_ad, inter);
  EXPECT_TRUE(rt.log().contains("sdk adcolony expired interstitial zone-inter"));
}

TEST_F(AdColonyAdapterTest, AFailedRequestIsLoggedWithItsZoneAndLeavesTheZoneNotReady) {
  ad_exchange().script(AdNetwork::AdColony, "zone-video", {Outcome::fail("No fill")});
  start();
  rt.step();
  EXPECT_TRUE(rt.log().contains("AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: zone-video"));
  EXPECT_FALSE(adc->is_Available_video);
  EXPECT_TRUE(adc->is_Available_interst);
  EXPECT_EQ(zone_requests("zone-video"), 1);  // no retry of its own
}

TEST_F(AdColonyAdapterTest, ZonesAreToldApartByIdWithTheInterstitialZoneFirst) {
  start();
  rt.step();
  // A fill for a zone that is neither id by the time it arrives changes nothing.
  const adcolony::Ad inter = adc->_ad;
  adc->is_Available_interst = false;
  adc->RequestAd();
  store->AdcolonyId = "zone-renamed";
  rt.step();
  EXPECT_EQ(rt.log().count("adcolony ad SIMPLE onreqinst"), 3);
  EXPECT_FALSE(adc->is_Available_interst);
  EXPECT_EQ(adc->_ad, inter);
  store->AdcolonyId = "zone-inter";

  // Equal zone ids: every event is the interstitial side's.
  store->AdcolonyIdVideo = "zone-inter";
  adc->is_Available_video = false;
  adc->Adcolony_Videoads();
  rt.step();
  EXPECT_FALSE(adc->is_Available_video);
  EXPECT_TRUE(adc->is_Available_interst);
  EXPECT_TRUE(adc->_ad->ad_options().has_value());  // the fill of the video request
}

// A reward the network granted rewards once; the network's "not granted" rewards nothing.
TEST_F(AdColonyAdapterTest, AGrantedRewardRewardsOnceAndARefusedOneNothing) {
  start();
  rt.step();
  show_and_close(true, true);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rt.log().count("Reward granted to user"), 1);
  EXPECT_EQ(rt.log().count("Manager Controller Give Reward."), 1);

  adc->on_reward_granted(adcolony::Reward{"zone-video", false, "credits", 10});
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(rt.log().contains("AdColony reward not granted, zone: zone-video"));

  adc->Adcolony_Videoads();
  rt.step();
  show_and_close(true, false);  // skipped: the network grants nothing
  EXPECT_EQ(rewards, 1);
}

// What a replaced ad reports never moves its zone's flag: its expiry, its close, or a late
// failure of the request it came from.
TEST_F(AdColonyAdapterTest, EventsOfAReplacedAdLeaveTheNewerAdsFlagAlone) {
  ad_exchange().network_settings(AdNetwork::AdColony).expiry = 3;
  start();
  rt.step();
  const adcolony::Ad first = adc->_ad;

  // Replaced while on screen: it stays until it closes, and its close is not the zone's. The
  // frame after the close hears the new load, then the old ad's display and close.
  adc->PlayAd();
  adc->RequestAd();
  ad_exchange().close_top();
  rt.step();
  ASSERT_NE(adc->_ad, first);
  EXPECT_TRUE(adc->is_Available_interst);

  // A late failure of an older request: the held ad can still show, so the zone stays ready.
  ad_exchange().script(AdNetwork::AdColony, "zone-inter", {Outcome::fail("late").after(0.5), Outcome::fill()});
  adc->RequestAd();
  adc->RequestAd();
  rt.step();
  const adcolony::Ad newest = adc->_ad;
  rt.advance(1);
  EXPECT_TRUE(rt.log().contains("AdColony.Ads.OnRequestInterstitialFailedWithZone called, zone: zone-inter"));
  EXPECT_TRUE(adc->is_Available_interst);
  EXPECT_EQ(adc->_ad, newest);
}

TEST_F(AdColonyAdapterTest, AReplacedAdIsLetGoAtOnceUnlessItIsOnScreen) {
  start();
  rt.step();
  const adcolony::Ad off_screen = adc->_ad;
  adc->RequestAd();
  rt.step();
  EXPECT_NE(adc->_ad, off_screen);
  EXPECT_TRUE(off_screen->expired());  // let go: the network holds it no more
  EXPECT_TRUE(rt.log().contains("sdk adcolony destroy interstitial zone-inter"));

  const adcolony::Ad shown = adc->_ad;
  adc->PlayAd();
  rt.step();
  rt.log().clear();
  adc->RequestAd();
  rt.step();
  EXPECT_FALSE(rt.log().contains("sdk adcolony destroy interstitial zone-inter"));  // still on screen
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  ad_exchange().close_top();
  rt.step();
  EXPECT_TRUE(rt.log().contains("sdk adcolony destroy interstitial zone-inter"));  // gone with its close
  EXPECT_TRUE(adc->is_Available_interst);
}

TEST_F(AdColonyAdapterTest, EventsArrivingAfterTheAdapterIsDestroyedReachNothing) {
  start();
  rt.step();
  ad_exchange().network_settings(AdNetwork::AdColony).latency = 0.5;
  in_one_frame([&] {
    adc->Play_VideoAd();
    adc->RequestAd();
    destroy(ads_object());
  });
  EXPECT_FALSE(adc);
  ad_exchange().close_top(true);
  rt.advance(1);
  EXPECT_TRUE(rt.log().contains("sdk adcolony rewarded video zone-video"));
  EXPECT_FALSE(rt.log().contains("Reward granted to user"));
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(rt.log().count("adcolony ad SIMPLE onreqinst"), 2);  // only the two fills at start
}

}  // namespace
}  // namespace fps
