/*
 * Checks the ironSource agent against the simulated ad exchange: interstitials load on request,
 * rewarded videos load by themselves, and banners go on screen as soon as they are filled. Tests
 * subscribe handlers that append to a shared events list, call the agent, step the runtime to let
 * answers arrive, and compare the list with the exchange's own record of requests, screen and
 * banners. Scripted outcomes replace the default fill where a failure or a late answer is needed.
 */
#include "platform/ads/ironsource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;
using ironsource::agent;

// Gives each test its own runtime and event list, with helpers that narrow the exchange's records
// to this network. Handlers capture the fixture or its list by reference, so they are valid only
// while the test runs.
class IronSourceTest : public ::testing::Test {
 protected:
  IronSourceTest() { net().latency = 0; }
  NetworkSettings& net() { return ad_exchange().network_settings(AdNetwork::IronSource); }
  // Returns copies, a snapshot of the moment. Call it again after each hide, display or destroy; a
  // stored result would keep the old visible flag.
  std::vector<BannerAd> banners() const {
    std::vector<BannerAd> found;
    for (const auto& b : ad_exchange().banners()) {
      if (b.network == AdNetwork::IronSource) found.push_back(b);
    }
    return found;
  }
  int requests(AdKind kind) const {
    int n = 0;
    for (const auto& r : ad_exchange().requests()) n += r.network == AdNetwork::IronSource && r.kind == kind;
    return n;
  }

  TestRuntime rt;
  std::vector<std::string> events;
};

TEST_F(IronSourceTest, InterstitialLoadsOnRequestAndShowsOnce) {
  agent().init("irns-secret-app-key");
  // Unlike rewarded videos, an interstitial is not fetched by init alone.
  EXPECT_FALSE(agent().is_interstitial_ready());
  agent().load_interstitial();
  rt.step();
  EXPECT_TRUE(agent().is_interstitial_ready());
  agent().show_interstitial();
  EXPECT_FALSE(agent().is_interstitial_ready());
  agent().show_interstitial();  // nothing left: nothing happens
  EXPECT_EQ(ad_exchange().screen().size(), 1u);
  // Still 1 after two shows: neither the successful show nor the empty one asks for another ad.
  EXPECT_EQ(requests(AdKind::Interstitial), 1);
  for (const auto& line : rt.log().lines()) EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

TEST_F(IronSourceTest, RewardedVideosLoadOnTheirOwnAndReportTheEndOfAWatchedVideo) {
  agent().subscribe_rewarded_video_ad_ended([this] { events.push_back("ended"); });
  agent().init("key");
  // No load call is made for videos; init has already asked for the first one.
  rt.step();
  ASSERT_TRUE(agent().is_rewarded_video_available());

  struct Case {
    bool watched;
    std::vector<std::string> events;
  };
  // The exchange decides through close_top whether the video was watched, and only the watched
  // case may report an end. Both cases must still lead to a new video, or the availability check
  // at the top of the second pass fails.
  for (const Case& c : {Case{true, {"ended"}}, Case{false, {}}}) {
    events.clear();
    ASSERT_TRUE(agent().is_rewarded_video_available());
    agent().show_rewarded_video();
    EXPECT_FALSE(agent().is_rewarded_video_available());
    rt.step();
    ad_exchange().close_top(c.watched);
    rt.step();
    EXPECT_EQ(events, c.events);
    rt.step();  // the next video, asked for when this one closed
  }
  // One request from init plus one after each of the two closes: 1 + 2 = 3.
  EXPECT_EQ(requests(AdKind::RewardedVideo), 3);
}

TEST_F(IronSourceTest, AFailedVideoLoadIsRetriedOnlyAfterAWhile) {
  // Covers only the first request; the later retry gets the default fill.
  ad_exchange().script(AdNetwork::IronSource, {Outcome::fail("No fill")});
  agent().init("key");
  rt.step();
  EXPECT_FALSE(agent().is_rewarded_video_available());
  EXPECT_EQ(requests(AdKind::RewardedVideo), 1);
  // Ten units of simulated time must not be enough for a retry, while the further 25 below must
  // be. The wait can change between those bounds without touching this test.
  rt.advance(10);
  EXPECT_FALSE(agent().is_rewarded_video_available());
  EXPECT_EQ(requests(AdKind::RewardedVideo), 1);
  rt.advance(25);
  EXPECT_FALSE(agent().is_rewarded_video_available());  // asks again now; the answer comes later
  EXPECT_EQ(requests(AdKind::RewardedVideo), 2);
  rt.step();
  EXPECT_TRUE(agent().is_rewarded_video_available());
}

TEST_F(IronSourceTest, BannerGoesOnScreenWhenLoadedAndHidesAndDisplaysInPlace) {
  agent().subscribe_banner_ad_loaded([this] { events.push_back("banner loaded"); });
  agent().subscribe_banner_ad_load_failed(
      [this](const ironsource::Error& e) { events.push_back("banner failed: " + e.description); });
  agent().display_banner();  // nothing loaded: nothing happens
  EXPECT_TRUE(banners().empty());

  agent().load_banner(ironsource::BannerSize::BANNER, ironsource::BannerPosition::TOP);
  rt.step();
  // The banner becomes visible on loading, with no display_banner call after the load.
  EXPECT_EQ(events, std::vector<std::string>{"banner loaded"});
  ASSERT_EQ(banners().size(), 1u);
  EXPECT_EQ(banners()[0].position, "top");
  EXPECT_TRUE(banners()[0].visible);
  agent().hide_banner();
  EXPECT_FALSE(banners()[0].visible);
  agent().display_banner();
  EXPECT_TRUE(banners()[0].visible);

  ad_exchange().script(AdNetwork::IronSource, {Outcome::fail("No fill")});
  agent().load_banner(ironsource::BannerSize::BANNER, ironsource::BannerPosition::TOP);
  rt.step();
  // The extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(events, (std::vector<std::string>{"banner loaded", "banner failed: No fill"}));
  // Whether the first banner outlives the failed reload is left open here; the test only demands
  // that none remains after the destroy.
  agent().destroy_banner();
  EXPECT_TRUE(banners().empty());
}

TEST_F(IronSourceTest, OnlyTheNewestBannerLoadIsHeard) {
  agent().subscribe_banner_ad_loaded([this] { events.push_back("banner loaded"); });
  // Delays the first load only. The second is answered at once, so the outdated answer arrives
  // last, when the newer banner is already up.
  ad_exchange().script(AdNetwork::IronSource, {Outcome::fill().after(0.5)});
  agent().load_banner(ironsource::BannerSize::BANNER, ironsource::BannerPosition::TOP);
  agent().load_banner(ironsource::BannerSize::BANNER, ironsource::BannerPosition::TOP);
  // Runs past the 0.5 delay so that both answers are due; a second event or banner would mean that
  // the old load was still heard.
  rt.advance(1);
  EXPECT_EQ(events, std::vector<std::string>{"banner loaded"});
  EXPECT_EQ(banners().size(), 1u);
}

TEST_F(IronSourceTest, UnsubscribedHandlersHearNothingEvenFromInsideAnEvent) {
  // Declared before the first handler because that handler captures it by reference. It holds 0
  // while subscribing and the real id by the time the event fires.
  ironsource::Subscription second = 0;
  agent().subscribe_banner_ad_loaded([&] {
    events.push_back("first");
    agent().unsubscribe(second);
  });
  second = agent().subscribe_banner_ad_loaded([&] { events.push_back("second"); });
  agent().load_banner(ironsource::BannerSize::BANNER, ironsource::BannerPosition::TOP);
  rt.step();
  // Both handlers were subscribed when the event began, so removal has to take effect during
  // delivery, not just from the next event on.
  EXPECT_EQ(events, std::vector<std::string>{"first"});
  agent().unsubscribe(second);  // twice is fine
  agent().unsubscribe(12345);   // unknown is fine
}

}  // namespace
}  // namespace fps
