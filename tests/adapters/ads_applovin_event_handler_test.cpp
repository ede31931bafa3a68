/*
 * Runs the AppLovin adapter against the simulated ad exchange and checks its start, the texts the
 * SDK sends it, rewards, the banner and teardown. Tests build the adapter through start(), which
 * spends one frame: the first requests go out in it, and one more step fills them. Results are
 * read from the exchange's requests, the run log and the fixture's reward counter, all of which
 * add up over a test, so loops reset them or compare with a count taken before.
 */
#include "adapters/ads_applovin_event_handler.h"

#include <gtest/gtest.h>

#include "adapter_fixture.h"
#include "adapters/consent.h"

namespace fps {
namespace {

class AppLovinAdapterTest : public AdapterTest {
 protected:
  // Made and started; `consent` is the run's consent setting (a build that asks sets it).
  Ref<AdsApplovinEventHandler> start(bool consent = true) {
    // Set before the component is added, so the adapter finds this run's value from its first
    // moment.
    AdConsent::setting->consent_given = consent;
    Ref<SceneObject> object = ads_object();
    // The component is attached while the object is inactive; only then is the object activated
    // and given a frame.
    object->set_active(false);
    Ref<AdsApplovinEventHandler> applovin = object->add_component<AdsApplovinEventHandler>();
    object->set_active(true);
    rt.step();
    return applovin;
  }
};

TEST_F(AppLovinAdapterTest, StartsTheSdkAndLoadsBothFormatsWithoutWritingTheKey) {
  start();
  EXPECT_TRUE(rt.log().contains("[sim] applovin events go to \"MainMenu\""));
  EXPECT_TRUE(rt.log().contains("[sim] applovin user consent true"));
  EXPECT_EQ(requests(AdNetwork::AppLovin, AdKind::RewardedVideo), 1);
  EXPECT_EQ(requests(AdNetwork::AppLovin, AdKind::Interstitial), 1);
  // Scans every line, since the key could leak into any of them. The key must not be empty: find()
  // reports an empty text at position 0.
  for (const auto& line : rt.log().lines()) {
    EXPECT_EQ(line.find(store->ApplovinKey), std::string::npos) << line;
  }
  rt.step();
  // Reads the static instance, not the returned Ref, so this also checks that the adapter
  // published itself there.
  Ref<AdsApplovinEventHandler> applovin = AdsApplovinEventHandler::instance;
  EXPECT_TRUE(applovin->is_AvailableInstertitial());
  EXPECT_TRUE(applovin->is_AvailablerewardedVideo());
}

TEST_F(AppLovinAdapterTest, TheConsentComesFromItsSetting) {
  start(false);
  EXPECT_TRUE(rt.log().contains("[sim] applovin user consent false"));
}

TEST_F(AppLovinAdapterTest, TheMainMenuObjectCarriesTheSdksTextsToTheAdapter) {
  start();
  Ref<SceneObject> receiver = find_object("MainMenu");
  ASSERT_TRUE(receiver);
  EXPECT_EQ(receiver->parent(), ads_object());  // goes with the ads object

  // An interstitial shown and closed through the SDK: the close text arrives and a new
  // interstitial is asked for.
  rt.step();
  Ref<AdsApplovinEventHandler> applovin = AdsApplovinEventHandler::instance;
  applovin->ShowInterstitial();
  rt.step();
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(rt.log().count("interstiital closed. preload the interstitial"), 1);
  // One request from the start plus one set off by the close text.
  EXPECT_EQ(requests(AdNetwork::AppLovin, AdKind::Interstitial), 2);
}

TEST_F(AppLovinAdapterTest, EachTextDoesItsOwnThingAndOthersNothing) {
  Ref<AdsApplovinEventHandler> applovin = start();
  struct Case {
    std::string text;
    int rewards;
    const char* line;  // nullptr: no line
    int interstitial_loads, video_loads;
  };
  // The last five texts must do nothing. They include a shortened form, a lower-case form and one
  // with a trailing space, so matching is exact and case-sensitive.
  const std::vector<Case> cases = {
      {"REWARDAPPROVEDINFO", 1, nullptr, 0, 0},
      {"HIDDENINTER", 0, "interstiital closed. preload the interstitial", 1, 0},
      {"HIDDENREWARDED", 0, "rewarded video closed. Preload the next video", 0, 1},
      {"REWARDAPPROVED", 0, nullptr, 0, 0},
      {"rewardapprovedinfo", 0, nullptr, 0, 0},
      {"REWARDAPPROVEDINFO ", 0, nullptr, 0, 0},
      {"REWARDREJECTED", 0, nullptr, 0, 0},
      {"", 0, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    rewards = 0;
    rt.log().clear();
    // The exchange's counts can't be cleared between cases, so each case measures the difference
    // across its own call.
    const int inter = requests(AdNetwork::AppLovin, AdKind::Interstitial);
    const int video = requests(AdNetwork::AppLovin, AdKind::RewardedVideo);
    applovin->onAppLovinEventReceived(c.text);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(rt.log().count("Manager Controller Give Reward."), c.rewards);
    if (c.line) {
      EXPECT_EQ(rt.log().count(c.line), 1);
    }
    EXPECT_EQ(requests(AdNetwork::AppLovin, AdKind::Interstitial) - inter, c.interstitial_loads);
    EXPECT_EQ(requests(AdNetwork::AppLovin, AdKind::RewardedVideo) - video, c.video_loads);
  }
}

TEST_F(AppLovinAdapterTest, AWatchedVideoRewardsOnceAndASkippedOneNotAtAll) {
  Ref<AdsApplovinEventHandler> applovin = start();
  // Both passes use the same adapter, so the skipped video is the one loaded after the watched one
  // closed.
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "watched" : "skipped");
    rewards = 0;
    rt.step();
    ASSERT_TRUE(applovin->is_AvailablerewardedVideo());
    applovin->ShowRewardedInterstitial();
    rt.step();
    ad_exchange().close_top(watched);
    rt.advance(1);
    EXPECT_EQ(rewards, watched ? 1 : 0);
    EXPECT_TRUE(applovin->is_AvailablerewardedVideo());  // the next one, loaded after the close
  }
}

TEST_F(AppLovinAdapterTest, ShowingTheBannerTwiceLeavesOneBannerAtTheTop) {
  Ref<AdsApplovinEventHandler> applovin = start();
  applovin->showBanner();
  rt.step();
  applovin->showBanner();
  rt.step();
  ASSERT_EQ(banners(AdNetwork::AppLovin).size(), 1u);
  EXPECT_EQ(banners(AdNetwork::AppLovin)[0].position, "top");
  EXPECT_TRUE(banner_visible(AdNetwork::AppLovin));
  // Still one request after two calls: the second reuses the existing banner.
  EXPECT_EQ(requests(AdNetwork::AppLovin, AdKind::Banner), 1);
  applovin->hidebanner();
  EXPECT_FALSE(banner_visible(AdNetwork::AppLovin));
}

TEST_F(AppLovinAdapterTest, TextsDueAfterTheAdapterIsGoneReachNothing) {
  Ref<AdsApplovinEventHandler> applovin = start();
  rt.step();
  // Showing and destroying within one frame leaves the video open with no adapter behind it.
  in_one_frame([&] {
    applovin->ShowRewardedInterstitial();
    destroy(ads_object());
  });
  EXPECT_FALSE(applovin);
  ad_exchange().close_top(true);
  rt.advance(1);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(rt.log().contains("rewarded video closed. Preload the next video"));
  EXPECT_TRUE(rt.log().contains("sdk applovin rewarded video"));  // the SDK did send it
}

}  // namespace
}  // namespace fps
