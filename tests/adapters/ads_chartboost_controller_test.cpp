/*
 * Runs the Chartboost adapter against the simulated ad exchange, covering start, caching, rewards,
 * disabling and destruction. Adding the component starts the SDK; the next frame turns automatic
 * caching on and requests both formats, and the frame after that fills them. A video's completion
 * comes back as an SDK event, which gives a reward only while the adapter is still subscribed.
 */
#include "adapters/ads_chartboost_controller.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

#include "adapter_fixture.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

class ChartboostAdapterTest : public AdapterTest {
 protected:
  // The ids go into the store before any test adds the component, because the SDK is started with
  // them at that moment.
  ChartboostAdapterTest() {
    store->CBAppId = "cb-app-0001";
    store->CBSignId = "cb-signature-0123456789";
  }
  // Made and started: automatic caching on, both formats asked for.
  Ref<AdsChartboostController> start() {
    cb = ads_object()->add_component<AdsChartboostController>();
    rt.step();
    return cb;
  }
  // Shows the rewarded video and lets it close in the next frames.
  void watch_video(bool watched) {
    // Needs a cached video, as showing without one does nothing. The last step delivers the
    // completion to the adapter.
    cb->show_rewardedvideo();
    rt.step();
    ad_exchange().close_top(watched);
    rt.step();
  }

  Ref<AdsChartboostController> cb;
};

TEST_F(ChartboostAdapterTest, CreatedWithTheAppIdAndSignatureItCachesTheVideoThenTheInterstitial) {
  cb = ads_object()->add_component<AdsChartboostController>();
  // Checked before any frame has run, and the signature may appear only in its masked form.
  EXPECT_TRUE(rt.log().contains("[sim] cb started with app id cb-app-0001, signature " +
                                mask_secret("cb-signature-0123456789")));
  EXPECT_TRUE(ad_exchange().requests().empty());  // caches wait for the start
  rt.step();
  EXPECT_TRUE(rt.log().contains("[sim] cb automatic caching on"));
  const auto& asked = ad_exchange().requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, AdKind::RewardedVideo);
  EXPECT_EQ(asked[1].kind, AdKind::Interstitial);
  EXPECT_EQ(asked[0].placement_id, "Default");
  rt.step();
  EXPECT_TRUE(cb->is_AvailableInstertitial());
  EXPECT_TRUE(cb->is_Chartboost_VideoAvailable());
}

TEST_F(ChartboostAdapterTest, LoadsAndShowsLookAtTheCacheFirst) {
  // Set before start(), so both of its requests go unfilled.
  ad_exchange().network_settings(AdNetwork::Chartboost).fill_rate = 0;
  start();
  rt.step();
  cb->show_rewardedvideo();  // nothing cached: nothing shown, no reward
  cb->show_instertitial();
  rt.step();
  EXPECT_TRUE(ad_exchange().screen().empty());
  EXPECT_EQ(rewards, 0);
  // Still the two requests from the start: showing with an empty cache asks for nothing.
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::Chartboost), 2);

  ad_exchange().network_settings(AdNetwork::Chartboost).fill_rate = 1;
  cb->load_instertital();
  rt.step();
  ASSERT_TRUE(cb->is_AvailableInstertitial());
  cb->load_instertital();  // cached already: no request
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::Chartboost), 3);
}

// Each video watched to the end is one reward; the network caches the next by itself.
TEST_F(ChartboostAdapterTest, EveryCompletedVideoGivesOneRewardAndTheNextIsCachedByItself) {
  start();
  for (bool watched : {true, false, true}) {
    SCOPED_TRACE(watched ? "watched" : "skipped");
    rt.step();
    ASSERT_TRUE(cb->is_Chartboost_VideoAvailable());
    // Rewards build up across the passes, so each pass compares with its own starting count.
    const int before = rewards;
    watch_video(watched);
    EXPECT_EQ(rewards - before, watched ? 1 : 0);
  }
  EXPECT_EQ(rt.log().count("Manager Controller Give Reward."), 2);
  EXPECT_EQ(requests(AdNetwork::Chartboost, AdKind::RewardedVideo), 4);  // start, then one after each close
}

TEST_F(ChartboostAdapterTest, OnceDisabledItHearsNoCompletionAndAnEnableDoesNotSubscribeAgain) {
  start();
  rt.step();
  // Disabling ends the subscription and enabling doesn't restore it, so the video below plays to
  // its end without a reward.
  cb->set_enabled(false);
  cb->set_enabled(true);
  watch_video(true);
  // Shows that the SDK did send the completion, so the zero below means nobody was listening.
  EXPECT_TRUE(rt.log().contains("sdk cb rewarded video Default"));
  EXPECT_EQ(rewards, 0);
}

TEST_F(ChartboostAdapterTest, ACompletionArrivingAfterTheAdapterIsDestroyedReachesNothing) {
  start();
  rt.step();
  // The show comes first, so the video is already open when its adapter goes in the same frame.
  in_one_frame([&] {
    cb->show_rewardedvideo();
    destroy(ads_object());
  });
  EXPECT_FALSE(cb);
  ad_exchange().close_top(true);
  rt.step();
  EXPECT_TRUE(rt.log().contains("sdk cb rewarded video Default"));
  EXPECT_EQ(rewards, 0);
}

}  // namespace
}  // namespace fps
