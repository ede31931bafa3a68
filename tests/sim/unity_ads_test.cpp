/*
 * Runs the Unity Ads wrapper against a simulated ad exchange, one frame at a time. A test makes
 * its calls, steps the runtime so that fetches and shows can answer, then compares readiness, the
 * exchange's request list, the log and the results gathered by the fixture. Requests are recorded
 * during the call that causes them while answers come with a later step, so the place of each step
 * between the expectations matters.
 */
#include "platform/ads/unity_ads.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <optional>
#include <string>
#include <vector>

#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;
using unity_ads::ShowResult;

class UnityAdsTest : public ::testing::Test {
 protected:
  // Members are built before this body runs, so the runtime already exists when the exchange's
  // settings are changed. With no latency a fetch is answered by the next step.
  UnityAdsTest() { net().latency = 0; }
  NetworkSettings& net() { return ad_exchange().network_settings(AdNetwork::UnityAds); }
  // Each comparison adds 0 or 1. The count runs from the start of the test, so a caller interested
  // in one show has to compare it with an earlier count.
  int requests(const std::string& placement) const {
    int n = 0;
    for (const auto& r : ad_exchange().requests()) n += r.network == AdNetwork::UnityAds && r.placement_id == placement;
    return n;
  }
  // Shows `placement` and writes down its result when it comes.
  void show(const std::string& placement) {
    // The callback captures the fixture and appends, so results stay in the order in which the
    // shows ended.
    unity_ads::show(placement, {[this](ShowResult r) { results.push_back(r); }});
  }

  TestRuntime rt;
  std::vector<ShowResult> results;
};

TEST_F(UnityAdsTest, InitialisingFetchesEveryPlacementAndWritesTheGameIdMasked) {
  EXPECT_FALSE(unity_ads::is_ready("video"));  // before initialise: never ready, nothing fetched
  EXPECT_EQ(ad_exchange().requests().size(), 0u);
  unity_ads::initialize("unity-game-secret-42", true);
  unity_ads::initialize("another-id", false);  // only the first call counts
  EXPECT_TRUE(unity_ads::is_initialized());
  // Still one request each after two initialize calls, and before any step: the fetch is sent
  // within the first call.
  EXPECT_EQ(requests("video"), 1);
  EXPECT_EQ(requests("rewardedVideo"), 1);
  EXPECT_FALSE(unity_ads::is_ready("video"));  // the fetch answers in a later frame
  rt.step();
  EXPECT_TRUE(unity_ads::is_ready("video"));
  EXPECT_TRUE(unity_ads::is_ready("rewardedVideo"));
  EXPECT_FALSE(unity_ads::is_ready("banner"));  // not one of the game's placements
  EXPECT_TRUE(rt.log().contains("[sim] unityad initialised with game id " + mask_secret("unity-game-secret-42") +
                                ", test mode on"));
  EXPECT_TRUE(rt.log().contains("sdk unityad load video rewardedVideo"));
  EXPECT_TRUE(rt.log().contains("sdk unityad loaded interstitial video"));
  // The searched text is an inner piece of the id, so a mask that keeps a few characters at either
  // end still passes.
  for (const auto& line : rt.log().lines()) EXPECT_EQ(line.find("game-secret"), std::string::npos) << line;
}

TEST_F(UnityAdsTest, WithoutAGameIdNothingIsInitialised) {
  unity_ads::initialize("", true);
  EXPECT_FALSE(unity_ads::is_initialized());
  // Gives a fetch that was wrongly started a frame in which to show itself.
  rt.step();
  EXPECT_FALSE(unity_ads::is_ready("video"));
  EXPECT_EQ(ad_exchange().requests().size(), 0u);
}

TEST_F(UnityAdsTest, SupportedOnPhonesOnly) {
  const std::vector<std::pair<RuntimePlatform, bool>> table = {{RuntimePlatform::Android, true},
                                                               {RuntimePlatform::IPhonePlayer, true},
                                                               {RuntimePlatform::WindowsPlayer, false},
                                                               {RuntimePlatform::LinuxPlayer, false}};
  for (const auto& [platform, supported] : table) {
    rt.device().set_platform(platform);
    EXPECT_EQ(unity_ads::is_supported(), supported);
  }
}

// How a show ends decides its result; only a rewarded placement watched to the end writes the
// reward line; the placement fetches its next ad as soon as the show ends.
TEST_F(UnityAdsTest, AShowEndsFinishedSkippedOrFailedAndThePlacementRefills) {
  enum class End { Watched, Skipped, BrokeOff };
  struct Case {
    const char* placement;
    End end;
    ShowResult result;
    bool reward_line;
  };
  // The cases share one runtime and run in sequence, so each one needs the refill left by the case
  // before it on the same placement.
  const std::vector<Case> cases = {
      {"video", End::Watched, ShowResult::Finished, false},
      {"video", End::Skipped, ShowResult::Skipped, false},
      {"video", End::BrokeOff, ShowResult::Failed, false},
      {"rewardedVideo", End::Watched, ShowResult::Finished, true},
      {"rewardedVideo", End::Skipped, ShowResult::Skipped, false},
      {"rewardedVideo", End::BrokeOff, ShowResult::Failed, false},
  };
  unity_ads::initialize("game", true);
  rt.step();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.placement) + " " + std::to_string(static_cast<int>(c.end)));
    results.clear();
    rt.log().clear();
    // Taken anew for each case because the total grows: the third video case starts at 3 requests
    // and must end at 4.
    const int fetched = requests(c.placement);
    ASSERT_TRUE(unity_ads::is_ready(c.placement));
    show(c.placement);
    EXPECT_FALSE(unity_ads::is_ready(c.placement));
    rt.step();
    EXPECT_TRUE(results.empty());  // still on screen
    if (c.end == End::BrokeOff) {
      ad_exchange().fail_top("playback error");
    } else {
      ad_exchange().close_top(c.end == End::Watched);
    }
    // This step delivers the result and sends the next request; the ad itself needs one more step,
    // which also readies the placement for the next case.
    rt.step();
    EXPECT_EQ(results, std::vector<ShowResult>{c.result});
    EXPECT_EQ(rt.log().contains(std::string("sdk unityad rewarded video ") + c.placement), c.reward_line);
    EXPECT_EQ(requests(c.placement), fetched + 1);
    rt.step();
    EXPECT_TRUE(unity_ads::is_ready(c.placement));
  }
}

TEST_F(UnityAdsTest, ShowingWhatIsNotReadyFailsInALaterFrame) {
  show("video");  // not initialised
  unity_ads::initialize("game", true);
  show("video");         // initialised, still fetching
  show("interstitial");  // no such placement
  // None of the three failures may be reported from inside show() itself.
  EXPECT_TRUE(results.empty());
  rt.step();
  EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Failed, ShowResult::Failed}));
  EXPECT_TRUE(ad_exchange().screen().empty());
  // Two lines for the two video shows; the unknown placement adds none of this kind.
  EXPECT_EQ(rt.log().count("sdk unityad failed interstitial video"), 2);
}

TEST_F(UnityAdsTest, AFailedFetchIsTriedAgainOnlyAfterAWhileWhenAsked) {
  // Only the first fetch is scripted to fail, so the second one can succeed.
  ad_exchange().script(AdNetwork::UnityAds, "video", {Outcome::fail("No fill")});
  unity_ads::initialize("game", true);
  rt.step();
  EXPECT_FALSE(unity_ads::is_ready("video"));
  rt.advance(10);
  EXPECT_FALSE(unity_ads::is_ready("video"));
  EXPECT_EQ(requests("video"), 1);
  // 31 in total since the failure, past the wait that 10 had not yet reached.
  rt.advance(21);
  EXPECT_EQ(requests("video"), 1);  // due, but nobody asked yet
  // Asking is what starts the new fetch: this call still answers false, but the request count
  // rises to 2 at once.
  EXPECT_FALSE(unity_ads::is_ready("video"));
  EXPECT_EQ(requests("video"), 2);
  rt.step();
  EXPECT_TRUE(unity_ads::is_ready("video"));
}

TEST_F(UnityAdsTest, AnExpiredAdIsFetchedAgainWhenAsked) {
  net().expiry = 5;
  unity_ads::initialize("game", true);
  rt.step();
  ASSERT_TRUE(unity_ads::is_ready("rewardedVideo"));
  // One past the expiry of 5; the expectation below then both sees the ad gone and sends the
  // second request.
  rt.advance(6);
  EXPECT_FALSE(unity_ads::is_ready("rewardedVideo"));
  EXPECT_EQ(requests("rewardedVideo"), 2);
  rt.step();
  EXPECT_TRUE(unity_ads::is_ready("rewardedVideo"));
}

}  // namespace
}  // namespace fps
