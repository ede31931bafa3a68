/*
 * Drives the AdColony wrapper against a simulated ad exchange and checks the events, log lines and
 * network requests that result. The fixture subscribes to the wrapper's events and turns each into
 * a line of text, so a test can compare a whole sequence at once. A typical test configures the
 * SDK, requests a zone, steps the runtime so the answer is delivered, then shows, destroys or
 * drops the ad it was handed. Failures are scripted, and ads on screen closed, through the
 * exchange.
 */
#include "platform/ads/adcolony.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

// Writes down every event the SDK sends, and keeps the filled ads.
class AdColonyTest : public ::testing::Test {
 protected:
  AdColonyTest() {
    // Even at zero latency an answer arrives on the next step, not inside the request call.
    net().latency = 0;
    net().rewarded_ids = {"zone-video"};
    adcolony::subscribe_ad_filled([this](const adcolony::Ad& ad) {
      events.push_back("filled " + ad->zone_id());
      ads.push_back(ad);
    });
    adcolony::subscribe_ad_expiring([this](const adcolony::Ad& ad) { events.push_back("expiring " + ad->zone_id()); });
    adcolony::subscribe_ad_closed([this](const adcolony::Ad& ad) { events.push_back("closed " + ad->zone_id()); });
    adcolony::subscribe_request_failed([this](const std::string& zone) { events.push_back("failed " + zone); });
    adcolony::subscribe_reward_granted([this](const adcolony::Reward& r) {
      // A successful reward of 10 credits for zone-video reads "reward zone-video granted credits
      // 10".
      events.push_back("reward " + r.zone_id + (r.success ? " granted " : " refused ") + r.name + " " +
                       std::to_string(r.amount));
    });
  }
  NetworkSettings& net() { return ad_exchange().network_settings(AdNetwork::AdColony); }
  void configure() {
    adcolony::AppOptions options;
    options.user_id = "foo";
    options.gdpr_required = true;
    options.gdpr_consent_string = "1";
    adcolony::configure("adcolony-app-secret", options, {"zone-inter", "zone-video"});
  }

  // Declared first, so it exists before the constructor body reaches for the exchange and is
  // destroyed last, after the ads below are released.
  TestRuntime rt;
  std::vector<std::string> events;
  std::vector<adcolony::Ad> ads;
};

TEST_F(AdColonyTest, NothingIsRequestedBeforeTheSdkIsConfigured) {
  adcolony::request_interstitial("zone-inter");
  rt.step();
  // Not even a failure is reported: the call leaves its log line and nothing else.
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ad_exchange().requests().size(), 0u);
  EXPECT_TRUE(rt.log().contains("sdk adcolony load interstitial zone-inter"));
}

TEST_F(AdColonyTest, ConfiguringWritesTheOptionsAndTheAppIdMasked) {
  configure();
  EXPECT_TRUE(rt.log().contains("[sim] adcolony configured with app id " + mask_secret("adcolony-app-secret") +
                                ", zones zone-inter, zone-video"));
  EXPECT_TRUE(
      rt.log().contains("[sim] adcolony options: orientation all, user id \"foo\", GDPR required true, consent \"1\""));
  // Searches for the tail of the id, so a line that masked only its beginning would be caught too.
  for (const auto& line : rt.log().lines()) EXPECT_EQ(line.find("app-secret"), std::string::npos) << line;
}

TEST_F(AdColonyTest, AFillHandsOverAnAdOfItsZoneWithTheOptionsOfItsRequest) {
  configure();
  adcolony::request_interstitial("zone-inter");
  adcolony::request_interstitial("zone-video", adcolony::AdOptions{false, false});
  rt.step();
  EXPECT_EQ(events, (std::vector<std::string>{"filled zone-inter", "filled zone-video"}));
  ASSERT_EQ(ads.size(), 2u);
  EXPECT_FALSE(ads[0]->ad_options().has_value());  // the zone's own settings
  ASSERT_TRUE(ads[1]->ad_options().has_value());
  EXPECT_FALSE(ads[1]->ad_options()->show_pre_popup);
  EXPECT_FALSE(ads[1]->ad_options()->show_post_popup);
  EXPECT_FALSE(ads[0]->expired());
  EXPECT_EQ(ad_exchange().requests()[1].kind, AdKind::RewardedVideo);
  EXPECT_TRUE(rt.log().contains("sdk adcolony loaded video zone-video"));
}

TEST_F(AdColonyTest, FailuresCarryTheirZoneIncludingOneTheSdkWasNotConfiguredWith) {
  configure();
  // The one scripted failure goes to zone-inter. The failure of zone-other comes from its absence
  // in the list given to configure().
  ad_exchange().script(AdNetwork::AdColony, {Outcome::fail("No fill")});
  adcolony::request_interstitial("zone-inter");
  adcolony::request_interstitial("zone-other");
  // Holds for the unknown zone as well: a refusal that needs no network still waits for the next
  // step.
  EXPECT_TRUE(events.empty());
  rt.step();
  EXPECT_EQ(events, (std::vector<std::string>{"failed zone-inter", "failed zone-other"}));
  EXPECT_EQ(ad_exchange().requests().size(), 1u);  // the unknown zone never reached the network
}

// Only a rewarded zone's ad watched to the end grants its reward, just before it closes.
TEST_F(AdColonyTest, ARewardedZoneWatchedToTheEndGrantsItsRewardBeforeItCloses) {
  struct Case {
    const char* zone;
    bool watched;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"zone-video", true, {"reward zone-video granted credits 10", "closed zone-video"}},
      {"zone-video", false, {"closed zone-video"}},
      {"zone-inter", true, {"closed zone-inter"}},
  };
  configure();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + (c.watched ? " watched" : " skipped"));
    adcolony::request_interstitial(c.zone);
    rt.step();
    ASSERT_FALSE(ads.empty());
    adcolony::Ad ad = ads.back();
    // Together with the reset below, this gives up the test's own references, so the closing
    // events can't depend on the caller holding the ad.
    ads.clear();  // the SDK keeps it while it is on screen
    EXPECT_TRUE(adcolony::show_ad(ad));
    EXPECT_FALSE(adcolony::show_ad(ad));  // shown once
    EXPECT_TRUE(ad->expired());
    ad.reset();
    rt.step();
    // Drops the fill and anything sent while showing, leaving only what closing causes.
    events.clear();
    ad_exchange().close_top(c.watched);
    rt.step();
    EXPECT_EQ(events, c.events);
  }
}

TEST_F(AdColonyTest, AKeptUnshownAdReportsItsExpiryAndADroppedOrDestroyedOneDoesNot) {
  net().expiry = 2;
  configure();
  // Three ads for three fates: the first is kept, the second destroyed, the third released.
  // Advancing 2.5 passes the expiry of 2 for them all, yet one event is expected.
  for (int i = 0; i < 3; ++i) adcolony::request_interstitial("zone-inter");
  rt.step();
  ASSERT_EQ(ads.size(), 3u);
  ads[1]->destroy();
  EXPECT_TRUE(ads[1]->expired());
  EXPECT_FALSE(adcolony::show_ad(ads[1]));
  ads.erase(ads.begin() + 2);  // let go without a word
  events.clear();
  rt.advance(2.5);
  EXPECT_EQ(events, std::vector<std::string>{"expiring zone-inter"});
  EXPECT_TRUE(ads[0]->expired());
  EXPECT_TRUE(rt.log().contains("sdk adcolony expired interstitial zone-inter"));
}

TEST_F(AdColonyTest, ADestroyedAdOnScreenClosesWithoutAWord) {
  configure();
  adcolony::request_interstitial("zone-video");
  rt.step();
  ASSERT_TRUE(adcolony::show_ad(ads[0]));
  ads[0]->destroy();
  events.clear();
  // Closed as watched on a rewarded zone, which would otherwise give both a reward and a close.
  // The test still holds the ad, so the silence comes from destroy().
  ad_exchange().close_top(true);
  rt.step();
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace fps
