/*
 * Runs Audience Network banner views through the simulated exchange, from load to show, failure,
 * dispose and destruction. make() builds a view whose handlers write into the fixture's events,
 * and fb_banners() tells what the exchange has on screen. Loading alone puts nothing there: a step
 * must deliver the outcome, then show() places the banner. Several tests end a view early to check
 * that late outcomes and other views' banners are left alone.
 */
#include "platform/ads/audience_network_banner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using audience_network::AdPosition;
using audience_network::AdSize;
using audience_network::AdView;
using Outcome = SimAdExchange::Outcome;

class AudienceNetworkBannerTest : public ::testing::Test {
 protected:
  AudienceNetworkBannerTest() { ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 0; }

  // The handlers copy id, so they stay valid after the argument is gone. They also hold the
  // fixture's this, so a view must not outlive the fixture. Ownership goes to the caller, which
  // lets a test destroy the view at a chosen moment.
  std::unique_ptr<AdView> make(const std::string& id) {
    auto view = std::make_unique<AdView>(id, AdSize::BANNER_HEIGHT_50);
    view->on_loaded = [this, id] { events.push_back("loaded " + id); };
    view->on_failed = [this, id](const std::string& error) { events.push_back("failed " + id + ": " + error); };
    return view;
  }
  std::vector<BannerAd> fb_banners() const {
    std::vector<BannerAd> found;
    for (const auto& b : ad_exchange().banners()) {
      if (b.network == AdNetwork::AudienceNetwork) found.push_back(b);
    }
    return found;
  }

  TestRuntime rt;
  std::vector<std::string> events;
};

TEST_F(AudienceNetworkBannerTest, ALoadedBannerGoesOnScreenOnlyWhenShownAndLeavesWhenDisposed) {
  auto view = make("fb-banner");
  view->load_ad();
  EXPECT_TRUE(events.empty());  // never inside the call
  // The load has not been answered yet, so there is nothing to show.
  EXPECT_FALSE(view->show(AdPosition::TOP));
  rt.step();
  EXPECT_EQ(events, std::vector<std::string>{"loaded fb-banner"});
  EXPECT_TRUE(fb_banners().empty());  // loaded, not shown

  EXPECT_TRUE(view->show(AdPosition::TOP));
  ASSERT_EQ(fb_banners().size(), 1u);
  EXPECT_EQ(fb_banners()[0].position, "top");
  EXPECT_EQ(fb_banners()[0].placement_id, "fb-banner");
  EXPECT_TRUE(fb_banners()[0].visible);

  EXPECT_TRUE(view->is_valid());
  view->dispose();
  EXPECT_FALSE(view->is_valid());
  // Disposing removes the banner at once, without a step.
  EXPECT_TRUE(fb_banners().empty());
  EXPECT_FALSE(view->show(AdPosition::TOP));
  view->load_ad();  // a disposed view asks for nothing
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AudienceNetwork), 1);
}

TEST_F(AudienceNetworkBannerTest, FailuresCarryTheNetworksText) {
  // The one scripted outcome answers "fb-banner"; the view with the empty id fails with a text of
  // its own.
  ad_exchange().script(AdNetwork::AudienceNetwork, {Outcome::fail("No fill")});
  auto view = make("fb-banner");
  view->load_ad();
  auto empty = make("");
  empty->load_ad();
  rt.step();
  EXPECT_EQ(events,
            (std::vector<std::string>{"failed fb-banner: No fill", "failed : Invalid placement id: the id is empty"}));
  EXPECT_TRUE(view->is_valid());  // a failed view is still a view
  EXPECT_FALSE(view->show(AdPosition::TOP));
}

TEST_F(AudienceNetworkBannerTest, NothingReachesAViewDisposedOrDestroyedWhileLoading) {
  auto disposed = make("a");
  disposed->load_ad();
  disposed->dispose();
  auto destroyed = make("b");
  destroyed->load_ad();
  destroyed.reset();
  // Latency is zero, so these steps are enough for both answers to have arrived had anyone been
  // left to hear them.
  rt.step(2);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(fb_banners().empty());
}

TEST_F(AudienceNetworkBannerTest, DestroyingAViewTakesItsBannerOffButNotAnotherViewsBanner) {
  auto first = make("a");
  auto second = make("b");
  first->load_ad();
  second->load_ad();
  rt.step();
  ASSERT_TRUE(first->show(AdPosition::TOP));
  ASSERT_TRUE(second->show(AdPosition::TOP));  // same network and place: replaces the first
  ASSERT_EQ(fb_banners().size(), 1u);
  EXPECT_EQ(fb_banners()[0].placement_id, "b");

  // Removal must match the view's own banner. Matching by network and position would take "b" off
  // the screen here.
  first.reset();  // its banner is no longer on screen: the second one stays
  ASSERT_EQ(fb_banners().size(), 1u);
  EXPECT_EQ(fb_banners()[0].placement_id, "b");
  second.reset();
  EXPECT_TRUE(fb_banners().empty());
}

TEST_F(AudienceNetworkBannerTest, AViewTiedToAnObjectGoesQuietWithIt) {
  Ref<SceneObject> owner = create_object("ads");
  auto view = make("fb-banner");
  view->register_for_ad_view(owner);
  // Raised so that the answer is still pending when the owner is destroyed.
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 0.25;
  view->load_ad();
  destroy(owner);
  // 0.5 outlasts the 0.25 latency, so the silence comes from the lost owner and not from a late
  // answer.
  rt.advance(0.5);
  EXPECT_TRUE(events.empty());
}

TEST_F(AudienceNetworkBannerTest, EveryCallAndEventWritesOneSdkLine) {
  ad_exchange().script(AdNetwork::AudienceNetwork, {Outcome::fill(), Outcome::fail("No fill")});
  auto view = make("fb-banner");
  view->load_ad();
  rt.step();
  view->show(AdPosition::TOP);
  // Reloads while the banner is shown. The failure adds its own line, and the destroy line comes
  // with dispose().
  view->load_ad();
  rt.step();
  view->dispose();
  std::vector<std::string> sdk;
  for (const auto& line : rt.log().lines()) {
    // rfind with position 0 tests for a prefix, so "sdk " in the middle of a line does not count.
    if (line.rfind("sdk ", 0) == 0) sdk.push_back(line);
  }
  EXPECT_EQ(sdk, (std::vector<std::string>{"sdk fb load banner fb-banner", "sdk fb loaded banner fb-banner",
                                           "sdk fb show banner fb-banner", "sdk fb load banner fb-banner",
                                           "sdk fb failed banner fb-banner", "sdk fb destroy banner fb-banner"}));
}

}  // namespace
}  // namespace fps
