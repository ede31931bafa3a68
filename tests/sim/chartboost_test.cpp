/*
 * Exercises the Chartboost wrapper against the simulated ad exchange, where no real network is
 * involved. Each test creates the SDK, asks for ads, steps the runtime so that the exchange's
 * answers arrive, then checks the cache state, the recorded requests and the log. Ads are held per
 * location and used up by a show, so most checks pair a cache or show call with a request count.
 */
#include "platform/ads/chartboost.h"

#include <gtest/gtest.h>

#include "platform/log.h"

#include <string>
#include <vector>

#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;
constexpr const char* kLoc = chartboost::kLocationDefault;

class ChartboostTest : public ::testing::Test {
 protected:
  // rt is a member, so it is already built when this body runs and ad_exchange() has a runtime
  // behind it. Zero latency lets one step deliver an answer.
  ChartboostTest() { ad_exchange().network_settings(AdNetwork::Chartboost).latency = 0; }
  int requests(AdKind kind) const {
    int n = 0;
    // The whole && expression is evaluated before +=, so each matching request adds 1 and the
    // others add 0.
    for (const auto& r : ad_exchange().requests()) n += r.network == AdNetwork::Chartboost && r.kind == kind;
    return n;
  }
  TestRuntime rt;
};

TEST_F(ChartboostTest, NothingHappensBeforeTheSdkIsCreated) {
  chartboost::cache_interstitial(kLoc);
  chartboost::show_rewarded_video(kLoc);
  rt.step();
  EXPECT_FALSE(chartboost::has_interstitial(kLoc));
  EXPECT_EQ(ad_exchange().requests().size(), 0u);
}

TEST_F(ChartboostTest, CreatingWritesTheSignatureMasked) {
  chartboost::create_with_app_id("cb-app-1", "cb-signature-secret-0011");
  EXPECT_TRUE(
      rt.log().contains("[sim] cb started with app id cb-app-1, signature " + mask_secret("cb-signature-secret-0011")));
  // Looks for a piece from the middle of the signature, so a mask that leaves some end characters
  // readable still passes.
  for (const auto& line : rt.log().lines()) EXPECT_EQ(line.find("signature-secret"), std::string::npos) << line;
}

TEST_F(ChartboostTest, ACacheIsAskedForOnceAndShownOnce) {
  chartboost::create_with_app_id("app", "sig");
  chartboost::cache_interstitial(kLoc);
  chartboost::cache_interstitial(kLoc);  // on its way already
  rt.step();
  ASSERT_TRUE(chartboost::has_interstitial(kLoc));
  EXPECT_FALSE(chartboost::has_interstitial("Level Complete"));  // per location
  chartboost::cache_interstitial(kLoc);                          // cached already
  // Neither the call made while loading nor the one made while cached may reach the exchange,
  // hence 1 request for three calls.
  EXPECT_EQ(requests(AdKind::Interstitial), 1);
  chartboost::show_interstitial(kLoc);
  EXPECT_FALSE(chartboost::has_interstitial(kLoc));
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].placement_id, kLoc);
  EXPECT_TRUE(rt.log().contains("sdk cb show interstitial Default"));
}

// Automatic caching: the next ad after each close, and a cache instead of a show that finds
// nothing. Without it, neither.
TEST_F(ChartboostTest, AutomaticCachingRefillsAfterACloseAndOnAShowWithNothingCached) {
  for (bool auto_cache : {true, false}) {
    SCOPED_TRACE(auto_cache ? "auto-cache on" : "auto-cache off");
    // A new runtime per pass keeps the requests of the first pass out of the count of the second.
    TestRuntime fresh;
    ad_exchange().network_settings(AdNetwork::Chartboost).latency = 0;
    chartboost::create_with_app_id("app", "sig");
    chartboost::set_auto_cache_ads(auto_cache);
    chartboost::show_rewarded_video(kLoc);  // nothing cached
    fresh.step();
    EXPECT_EQ(chartboost::has_rewarded_video(kLoc), auto_cache);
    // Matters only with auto-cache off; with it on, the earlier empty show has already filled the
    // cache and this adds no request.
    chartboost::cache_rewarded_video(kLoc);
    fresh.step();
    chartboost::show_rewarded_video(kLoc);
    fresh.step();
    ad_exchange().close_top(true);
    fresh.step(2);
    EXPECT_EQ(chartboost::has_rewarded_video(kLoc), auto_cache);
    // On: one request from the empty show and one after the close, 2. Off: only the explicit cache
    // call, 1.
    EXPECT_EQ(requests(AdKind::RewardedVideo), auto_cache ? 2 : 1);
  }
}

TEST_F(ChartboostTest, OnlyAVideoWatchedToTheEndIsReportedComplete) {
  std::vector<std::string> completed;
  const chartboost::Subscription sub = chartboost::subscribe_did_complete_rewarded_video(
      [&](const std::string& location, int reward) { completed.push_back(location + " " + std::to_string(reward)); });
  chartboost::create_with_app_id("app", "sig");
  chartboost::set_auto_cache_ads(true);
  chartboost::cache_rewarded_video(kLoc);
  chartboost::cache_interstitial(kLoc);
  // Pairs are (video, watched): an abandoned video, a finished interstitial, a finished video.
  // Only the last may add an entry; auto-cache supplies its ad after the first close.
  for (const auto& [video, watched] : std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, true}}) {
    rt.step();
    video ? chartboost::show_rewarded_video(kLoc) : chartboost::show_interstitial(kLoc);
    rt.step();
    ad_exchange().close_top(watched);
    rt.step();
  }
  EXPECT_EQ(completed, std::vector<std::string>{"Default 10"});
  chartboost::unsubscribe(sub);
  rt.step();
  chartboost::show_rewarded_video(kLoc);
  rt.step();
  ad_exchange().close_top(true);
  rt.step();
  EXPECT_EQ(completed.size(), 1u);
  // Counts the finished video before and the one after unsubscribing, which proves that the second
  // did earn its reward and only the handler was silent.
  EXPECT_EQ(rt.log().count("sdk cb rewarded video Default"), 2);
}

TEST_F(ChartboostTest, AFailedCacheIsNotTriedAgainByTheSdk) {
  chartboost::create_with_app_id("app", "sig");
  chartboost::set_auto_cache_ads(true);
  ad_exchange().script(AdNetwork::Chartboost, {Outcome::fail("No fill")});
  chartboost::cache_interstitial(kLoc);
  rt.advance(5);
  // Only one failure is scripted, so a retry would have been filled and would show here.
  EXPECT_FALSE(chartboost::has_interstitial(kLoc));
  EXPECT_EQ(requests(AdKind::Interstitial), 1);
  EXPECT_TRUE(rt.log().contains("sdk cb failed interstitial Default"));
}

}  // namespace
}  // namespace fps
