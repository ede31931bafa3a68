/*
 * Runs the StartApp wrapper against the simulated exchange and records what its listeners hear.
 * The usual path is a load, a step that delivers the received or failed event, a show that answers
 * true or false at once, and later steps that bring the displayed, clicked and hidden events. The
 * app id is read from the settings store at first use in a run, so the fixture writes it before
 * any StartApp call. Listeners are held weakly, and tests that expect events therefore keep their
 * own shared pointer.
 */
#include "platform/ads/startapp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using startapp::AdMode;
using startapp::BannerPosition;
using startapp::BannerType;
using Outcome = SimAdExchange::Outcome;

// Both listener interfaces, writing what they hear to one shared list.
class Listener : public startapp::AdEventListener, public startapp::AdDisplayListener {
 public:
  // Keeps only a pointer to the list, so the list has to outlive the listener.
  explicit Listener(std::vector<std::string>& events) : events_(&events) {}
  void onReceiveAd() override { events_->push_back("received"); }
  void onFailedToReceiveAd() override { events_->push_back("failed"); }
  void adHidden() override { events_->push_back("hidden"); }
  void adDisplayed() override { events_->push_back("displayed"); }
  void adClicked() override { events_->push_back("clicked"); }

 private:
  std::vector<std::string>* events_;
};

// Shows the ad as soon as it is received, as the game's fallback listeners do.
class ShowOnReceive : public startapp::AdEventListener {
 public:
  explicit ShowOnReceive(std::vector<std::string>& events)
      : display(std::make_shared<Listener>(events)), events_(&events) {}
  void onReceiveAd() override {
    events_->push_back("received");
    // The result is noted after show_ad returns. The display events arrive later, not inside that
    // call, so "show true" comes before "displayed" in the list.
    events_->push_back(startapp::show_ad(display) ? "show true" : "show false");
  }
  void onFailedToReceiveAd() override { events_->push_back("failed"); }
  // Owned here because the SDK does not keep listeners alive; a temporary would be gone before the
  // display events arrive.
  std::shared_ptr<Listener> display;

 private:
  std::vector<std::string>* events_;
};

// Starts each test with an app id in place and zero latency, so that a load is answered on the
// next step. Tests that need another id or none open a runtime of their own.
class StartAppTest : public ::testing::Test {
 protected:
  StartAppTest() {
    settings().set_string("StartAppID", "205123456");
    ad_exchange().network_settings(AdNetwork::StartApp).latency = 0;
  }
  // Each call makes a new listener writing to the same list. The caller has to hold on to the
  // result if it is to hear anything.
  std::shared_ptr<Listener> listener() { return std::make_shared<Listener>(events); }

  TestRuntime rt;
  std::vector<std::string> events;
};

TEST_F(StartAppTest, TheAppIdComesFromTheSettingsStoreAtFirstUseAndIsLoggedMasked) {
  auto l = listener();
  startapp::load_ad(AdMode::Automatic, l);
  settings().set_string("StartAppID", "999999999");  // too late for this run
  startapp::load_ad(AdMode::Rewarded, l);
  rt.step();

  const auto& asked = ad_exchange().requests();
  ASSERT_EQ(asked.size(), 2u);
  for (const auto& r : asked) {
    EXPECT_EQ(r.network, AdNetwork::StartApp);
    // StartApp has no placements of its own here: the app id is sent in that field. Both requests
    // carry the first id, though the setting changed between them.
    EXPECT_EQ(r.placement_id, "205123456");
  }
  // The mode decides the kind: Automatic asks for an interstitial and Rewarded for a rewarded
  // video.
  EXPECT_EQ(asked[0].kind, AdKind::Interstitial);
  EXPECT_EQ(asked[1].kind, AdKind::RewardedVideo);
  EXPECT_TRUE(rt.log().contains("[sim] StartApp started with app id ****"));
  // The SDK's own lines mask it; the engine's "settings: ..." line of the write shows the
  // value as written (an app id is not a key).
  for (const auto& line : rt.log().lines()) {
    if (line.starts_with("settings: ")) continue;
    EXPECT_EQ(line.find("205123456"), std::string::npos) << line;
  }
}

TEST_F(StartAppTest, ANewRunReadsTheAppIdAfresh) {
  startapp::load_ad(AdMode::Automatic);
  {
    // While this object lives, ad_exchange() and settings() refer to its run, which starts with an
    // empty request list; hence exactly one request below.
    TestRuntime next_run;
    settings().set_string("StartAppID", "301000777");
    ad_exchange().network_settings(AdNetwork::StartApp).latency = 0;
    startapp::load_ad(AdMode::Automatic);
    ASSERT_EQ(ad_exchange().requests().size(), 1u);
    EXPECT_EQ(ad_exchange().requests()[0].placement_id, "301000777");
  }
  // The inner run has ended and the outer one is current again, with its own request and id
  // untouched.
  EXPECT_EQ(ad_exchange().requests()[0].placement_id, "205123456");
}

TEST_F(StartAppTest, WithoutAnAppIdEveryLoadFails) {
  // A second runtime is needed because the fixture's constructor has already written an id for rt.
  TestRuntime unset;  // a run that never had "StartAppID" written
  std::vector<std::string> heard;
  auto l = std::make_shared<Listener>(heard);
  ad_exchange().network_settings(AdNetwork::StartApp).latency = 0;
  startapp::load_ad(AdMode::Automatic, l);
  unset.step();
  EXPECT_EQ(heard, std::vector<std::string>{"failed"});
  EXPECT_TRUE(unset.log().contains("[sim] StartApp started without an app id (\"StartAppID\" is not set)"));
  EXPECT_FALSE(startapp::show_ad(l));
}

TEST_F(StartAppTest, AReceivedAdShowsWithItsDisplayEventsInOrder) {
  auto l = listener();
  startapp::load_ad(AdMode::Automatic, l);
  EXPECT_TRUE(events.empty());  // never inside the call
  rt.step();
  EXPECT_EQ(events, std::vector<std::string>{"received"});

  EXPECT_TRUE(startapp::show_ad(l));
  EXPECT_EQ(events.size(), 1u);  // displayed comes with the next frame
  rt.step();
  ad_exchange().click_top();
  rt.step();
  // A click does not take the ad down; only close_top does, and that is what leads to "hidden".
  ASSERT_EQ(ad_exchange().screen().size(), 1u);  // on screen until closed
  EXPECT_EQ(ad_exchange().screen()[0].network, AdNetwork::StartApp);
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(events, (std::vector<std::string>{"received", "displayed", "clicked", "hidden"}));
  EXPECT_TRUE(ad_exchange().screen().empty());
  EXPECT_FALSE(startapp::show_ad(l));  // shown once
}

TEST_F(StartAppTest, ShowingFromInsideTheReceiveCallbackWorks) {
  // The test's pointer keeps the receiver alive, and the receiver in turn keeps the display
  // listener alive until the ad is hidden.
  auto l = std::make_shared<ShowOnReceive>(events);
  startapp::load_ad(AdMode::Automatic, l);
  rt.step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"received", "show true"}));
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(events, (std::vector<std::string>{"received", "show true", "displayed", "hidden"}));
}

TEST_F(StartAppTest, ShowWithoutAReadyAdIsFalseAndSilent) {
  auto l = listener();
  EXPECT_FALSE(startapp::show_ad(l));  // nothing loaded

  // Applies to one request only; the next load is filled by default.
  ad_exchange().script(AdNetwork::StartApp, {Outcome::fail("No fill")});
  startapp::load_ad(AdMode::Automatic, l);
  rt.step();
  EXPECT_FALSE(startapp::show_ad(l));  // the load failed

  ad_exchange().network_settings(AdNetwork::StartApp).expiry = 5;
  startapp::load_ad(AdMode::Automatic, l);
  rt.step();
  // Moves 6 past the load with an expiry of 5, so the ad was received but can no longer be shown.
  rt.advance(6);
  EXPECT_FALSE(startapp::show_ad(l));  // expired

  rt.step(2);
  // One entry per load and nothing from the three refused shows: a false result is the only sign
  // the caller gets.
  EXPECT_EQ(events, (std::vector<std::string>{"failed", "received"}));
  EXPECT_TRUE(ad_exchange().shown().empty());
}

TEST_F(StartAppTest, ListenersAreHeldWeakly) {
  // A listener nobody keeps hears nothing, and its load still fills the ad.
  startapp::load_ad(AdMode::Automatic, listener());
  rt.step();
  EXPECT_TRUE(events.empty());
  {
    // This listener dies with the block, after the show succeeded but before any display event was
    // delivered. The ad must run and close all the same.
    auto display = listener();
    EXPECT_TRUE(startapp::show_ad(display));
  }
  rt.step();
  ad_exchange().close_top();
  rt.step();
  EXPECT_TRUE(events.empty());

  // No listener at all is fine too.
  startapp::load_ad(AdMode::Automatic);
  rt.step();
  EXPECT_TRUE(startapp::show_ad(nullptr));
  ad_exchange().close_top();
  rt.step();
}

TEST_F(StartAppTest, ShowShowsOnlyAHeldInterstitialNeverTheRewardedAd) {
  auto l = listener();
  startapp::load_ad(AdMode::Rewarded, l);
  rt.step();
  EXPECT_FALSE(startapp::show_ad(l));  // only the rewarded ad held: nothing shows
  startapp::load_ad(AdMode::Automatic, l);
  rt.step();
  // ASSERT, since the entry read from shown below exists only if this show worked.
  ASSERT_TRUE(startapp::show_ad(l));
  // The rewarded ad is still held, yet it is not used as a substitute once the interstitial is
  // gone.
  EXPECT_FALSE(startapp::show_ad(l));
  const auto& shown = ad_exchange().shown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, AdKind::Interstitial);
}

TEST_F(StartAppTest, ANewlyReceivedAdReplacesTheOneHeldForItsMode) {
  auto l = listener();
  startapp::load_ad(AdMode::Automatic, l);
  rt.step();
  startapp::load_ad(AdMode::Automatic, l);
  rt.step();
  EXPECT_EQ(events, (std::vector<std::string>{"received", "received"}));
  EXPECT_TRUE(startapp::show_ad(l));
  // Two ads were received, but the second took the place of the first. If they were queued
  // instead, this show would succeed.
  EXPECT_FALSE(startapp::show_ad(l));
}

TEST_F(StartAppTest, BannersAppearWhenFilledAndGoWhenRemoved) {
  startapp::add_banner(BannerType::Standard, BannerPosition::Bottom);
  startapp::add_banner(BannerType::ThreeD, BannerPosition::Top);
  EXPECT_TRUE(ad_exchange().banners().empty());  // not yet filled
  rt.step();
  // A reference to the exchange's list, used only until the first removal; after that the list is
  // fetched again.
  const auto& banners = ad_exchange().banners();
  ASSERT_EQ(banners.size(), 2u);
  // The list follows the order in which the banners were added, bottom first, not their place on
  // screen.
  EXPECT_EQ(banners[0].position, "bottom");
  EXPECT_EQ(banners[0].style, "standard");
  EXPECT_EQ(banners[1].position, "top");
  EXPECT_EQ(banners[1].style, "3d");
  EXPECT_EQ(banners[1].placement_id, "205123456");
  EXPECT_EQ(ad_exchange().requests().back().kind, AdKind::Banner);

  startapp::remove_banner(BannerPosition::Top);
  // Removal takes effect at once, without a step, and affects only the given position.
  ASSERT_EQ(ad_exchange().banners().size(), 1u);
  EXPECT_EQ(ad_exchange().banners()[0].position, "bottom");
  startapp::remove_banner(BannerPosition::Bottom);
  EXPECT_TRUE(ad_exchange().banners().empty());
}

TEST_F(StartAppTest, ABannerRemovedWhileLoadingOrNotFilledNeverAppears) {
  // Outcomes are used in request order: the fill goes to the top banner, which is removed before
  // it arrives, and the failure to the bottom one.
  ad_exchange().script(AdNetwork::StartApp, {Outcome::fill(), Outcome::fail("No fill")});
  startapp::add_banner(BannerType::Standard, BannerPosition::Top);
  startapp::remove_banner(BannerPosition::Top);
  startapp::add_banner(BannerType::Standard, BannerPosition::Bottom);
  rt.step(2);
  EXPECT_TRUE(ad_exchange().banners().empty());
  // Removing a banner does not take back its request, so both are counted, and the failed one has
  // not been asked for again.
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::StartApp), 2);
}

}  // namespace
}  // namespace fps
