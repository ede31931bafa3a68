/*
 * Runs the Unity Ads adapter against the simulated ad exchange, one frame at a time. The fixture
 * puts a game id in the store, start() adds the adapter and gives it the frame in which it
 * initialises the network, and one more frame fills the placements. From there the tests ask for
 * readiness, show an ad, end it through the exchange and read the outcome from the log, the screen
 * and the reward counter. The frame steps matter, because readiness and results are heard a frame
 * later, not inside the call.
 */
#include "adapters/unity_ads_event_handler.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

#include "adapter_fixture.h"

namespace fps {
namespace {

class UnityAdapterTest : public AdapterTest {
 protected:
  // The id must be in the store before start() adds the adapter, which initialises the network
  // with it.
  UnityAdapterTest() { store->UnityId = "unity-game-id-0042"; }
  // Made and started: it initialises the network, whose placements fill in the next frame.
  Ref<UnityAdsEventHandler> start() {
    Ref<UnityAdsEventHandler> unity = ads_object()->add_component<UnityAdsEventHandler>();
    rt.step();
    return unity;
  }
};

TEST_F(UnityAdapterTest, OnAndroidItInitialisesWithTheGameIdInTestModeAndReadinessIsTheNetworks) {
  Ref<UnityAdsEventHandler> unity = start();
  EXPECT_EQ(UnityAdsEventHandler::instance.get(), unity);
  EXPECT_TRUE(unity_ads::is_initialized());
  // The log holds the masked id, so the expected line is built with the same mask; the raw id
  // would not match.
  EXPECT_TRUE(rt.log().contains("[sim] unityad initialised with game id " + mask_secret("unity-game-id-0042") +
                                ", test mode on"));
  EXPECT_FALSE(unity->is_interestitialAD_Available());  // fetching
  rt.step();
  EXPECT_TRUE(unity->is_interestitialAD_Available());
  EXPECT_TRUE(unity->is_VideoAD_Available());
  unity->show_Interst_Ad();
  EXPECT_FALSE(unity->is_interestitialAD_Available());  // asked afresh: the shown ad is gone
  EXPECT_TRUE(unity->is_VideoAD_Available());
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].placement_id, "video");
}

TEST_F(UnityAdapterTest, ElsewhereNothingIsInitialisedAndTheWalkPassesOnWithoutARequest) {
  // The store holds a game id: only the platform keeps the network off.
  for (RuntimePlatform platform : {RuntimePlatform::IPhonePlayer, RuntimePlatform::WindowsPlayer}) {
    rt.device().set_platform(platform);
    Ref<UnityAdsEventHandler> unity = create_object("AdsCaller")->add_component<UnityAdsEventHandler>();
    rt.step(2);
    EXPECT_FALSE(unity_ads::is_initialized());
    EXPECT_FALSE(unity->is_interestitialAD_Available());
    EXPECT_FALSE(unity->is_VideoAD_Available());
    EXPECT_FALSE(manager->show_AD_NetworkInster("unityad"));
    EXPECT_FALSE(manager->show_AD_NetworkVideo("unityad"));
    unity->show_RewardVideo_Ad();  // not ready: nothing happens
    rt.step();
    // An empty request list covers the two walk calls as well: they returned false without asking
    // for a load.
    EXPECT_TRUE(ad_exchange().requests().empty());
    EXPECT_FALSE(rt.log().contains("Ad VideoFailed"));
    destroy(unity->object().ref());
    rt.step();
  }
}

// Every result of both placements: its log line, and a reward only for a finished video.
TEST_F(UnityAdapterTest, EachShowResultIsLoggedAndOnlyAFinishedVideoRewards) {
  enum class End { Watched, Skipped, BrokeOff };
  struct Case {
    bool video;
    End end;
    const char* line;
    int rewards;
  };
  const std::vector<Case> cases = {
      {false, End::Watched, "Ad unityInterstFinished", 0}, {false, End::Skipped, "Ad unityInterstSkipped", 0},
      {false, End::BrokeOff, "Ad unityInterstFailed", 0},  {true, End::Watched, "Ad VideoFinished", 1},
      {true, End::Skipped, "Ad VideoSkipped", 0},          {true, End::BrokeOff, "Ad VideoFailed", 0},
  };
  Ref<UnityAdsEventHandler> unity = start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    rt.step();  // the placement has its next ad
    // Cleared for each case, otherwise the skipped video would still count the reward of the
    // watched one before it.
    rewards = 0;
    rt.log().clear();
    if (c.video) {
      ASSERT_TRUE(unity->is_VideoAD_Available());
      unity->show_RewardVideo_Ad();
    } else {
      ASSERT_TRUE(unity->is_interestitialAD_Available());
      unity->show_Interst_Ad();
    }
    rt.step();
    // The casts give both branches the type void. Closing with true is a finished ad, with false a
    // skipped one.
    c.end == End::BrokeOff ? (void)ad_exchange().fail_top("playback error")
                           : (void)ad_exchange().close_top(c.end == End::Watched);
    rt.step();
    EXPECT_EQ(rt.log().count(c.line), 1);
    EXPECT_EQ(rewards, c.rewards);
    EXPECT_EQ(rt.log().count("Manager Controller Give Reward."), c.rewards);
  }
}

TEST_F(UnityAdapterTest, AResultArrivingAfterTheAdapterIsDestroyedReachesNothing) {
  Ref<UnityAdsEventHandler> unity = start();
  rt.step();
  // The ad is already up when its adapter goes, so its result can only arrive afterwards.
  in_one_frame([&] {
    unity->show_RewardVideo_Ad();
    destroy(ads_object());
  });
  EXPECT_FALSE(unity);
  ad_exchange().close_top(true);
  rt.step();
  // The exchange's own line proves that the ad did close, so the missing adapter line means
  // something.
  EXPECT_TRUE(rt.log().contains("sdk unityad closed video rewardedVideo"));
  EXPECT_FALSE(rt.log().contains("Ad VideoFinished"));
  EXPECT_EQ(rewards, 0);
}

}  // namespace
}  // namespace fps
