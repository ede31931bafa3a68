#include "adapters/startapp_event_handler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapter_fixture.h"
#include "mediation/network_roles.h"
#include "platform/settings.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

constexpr const char* kReceived = "Ad startappreceived";
constexpr const char* kFailed = "Ad startappfailed to receive";

class StartAppEventHandlerTest : public AdapterTest {
 protected:
  StartAppEventHandlerTest() { settings().set_string("StartAppID", "205123456"); }

  // Adds the adapter and lets its start requests (interstitial, then video) answer.
  void start_adapter(bool fills = true) {
    fill(fills);
    startapp = ads_object()->add_component<StartAppEventHandler>();
    rt.step(5);
  }
  void fill(bool fills) { ad_exchange().network_settings(AdNetwork::StartApp).fill_rate = fills ? 1 : 0; }
  int interstitial_requests() const { return requests(AdNetwork::StartApp, AdKind::Interstitial); }

  Ref<StartAppEventHandler> startapp;
};

TEST_F(StartAppEventHandlerTest, StartAsksForAnInterstitialThenAVideo) {
  start_adapter();
  const auto& asked = ad_exchange().requests();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].kind, AdKind::Interstitial);
  EXPECT_EQ(asked[1].kind, AdKind::RewardedVideo);
  EXPECT_EQ(asked[0].placement_id, "205123456");
  EXPECT_TRUE(startapp->is_Available_Interest);
  EXPECT_EQ(startapp->count_InterestAttempt, 0);
  EXPECT_EQ(rt.log().count(kReceived), 1);  // the video has no listener
  EXPECT_TRUE(startapp->adEventListener && startapp->adDisplayListener);
}

TEST_F(StartAppEventHandlerTest, OffAndroidItStaysIdle) {
  rt.device().set_platform(RuntimePlatform::LinuxPlayer);
  start_adapter();
  EXPECT_TRUE(ad_exchange().requests().empty());
  EXPECT_FALSE(startapp->adEventListener || startapp->adDisplayListener);
}

// One request plus at most two immediate retries; then only the controller asks again.
TEST_F(StartAppEventHandlerTest, FailedRequestsAreRetriedTwiceAtMost) {
  start_adapter(false);
  EXPECT_EQ(interstitial_requests(), 3);
  EXPECT_EQ(rt.log().count(kFailed), 3);
  EXPECT_EQ(startapp->count_InterestAttempt, 2);
  EXPECT_FALSE(startapp->is_Available_Interest);

  // Each failure line follows the retry it made.
  std::vector<std::string> order;
  for (const auto& line : rt.log().lines()) {
    if (line == kFailed) order.push_back("failed");
    if (line == "sdk startapp load interstitial") order.push_back("load");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"load", "load", "failed", "load", "failed", "failed"}));

  // A request of the controller without a reset is not retried.
  startapp->request_interest();
  rt.step(3);
  EXPECT_EQ(interstitial_requests(), 4);
  EXPECT_EQ(rt.log().count(kFailed), 4);

  // With the reset the two retries are back.
  startapp->count_InterestAttempt = 0;
  startapp->request_interest();
  rt.step(4);
  EXPECT_EQ(interstitial_requests(), 7);
}

TEST_F(StartAppEventHandlerTest, ASuccessAfterTwoFailuresReArmsTheRetries) {
  ad_exchange().script(AdNetwork::StartApp, {Outcome::fail("No fill"), Outcome::fill(), Outcome::fail("No fill"),
                                             Outcome::fill(), Outcome::fail("No fill"), Outcome::fill()});
  // Requests: interstitial (fails), video (fills), retry 1 (fails), retry 2 (fills).
  start_adapter();
  ASSERT_EQ(interstitial_requests(), 3);
  EXPECT_TRUE(startapp->is_Available_Interest);
  EXPECT_EQ(startapp->count_InterestAttempt, 0);

  // The next failure is retried again.
  startapp->request_interest();
  rt.step(3);
  EXPECT_EQ(interstitial_requests(), 5);
  EXPECT_EQ(startapp->count_InterestAttempt, 0);  // the retry filled
  EXPECT_TRUE(startapp->is_Available_Interest);
}

TEST_F(StartAppEventHandlerTest, ShowingShowsTheHeldAdAndAsksForTheNext) {
  start_adapter();
  startapp->count_InterestAttempt = 2;
  fill(false);
  startapp->show_Interestad();
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].kind, AdKind::Interstitial);
  EXPECT_EQ(startapp->count_InterestAttempt, 0);
  EXPECT_EQ(interstitial_requests(), 2);          // the next, in the same call
  EXPECT_FALSE(startapp->is_Available_Interest);  // the shown ad is used up
  // A walk meanwhile passes StartApp over instead of counting a show that cannot appear.
  ReaderXMLController::add_adorderHandler(0, "startapp");
  EXPECT_FALSE(manager->show_AD_NetworkInster("startapp"));

  rt.step();  // behind the ad: nothing is heard yet
  EXPECT_FALSE(rt.log().contains("Ad startappInstDisplayed"));
  ad_exchange().click_top();
  ad_exchange().close_top();
  rt.step();
  EXPECT_TRUE(rt.log().contains("Ad startappInstDisplayed"));
  EXPECT_FALSE(startapp->is_Available_Interest);  // the follow-up failed (and is retried)
  EXPECT_TRUE(rt.log().contains("Ad startappInstClicked"));
  EXPECT_TRUE(rt.log().contains("Ad startappInstHidden"));
}

TEST_F(StartAppEventHandlerTest, ShowingWithNothingHeldStillAsksAndResets) {
  start_adapter(false);
  ASSERT_EQ(startapp->count_InterestAttempt, 2);
  const int before = interstitial_requests();
  startapp->show_Interestad();
  EXPECT_TRUE(ad_exchange().screen().empty());
  EXPECT_EQ(startapp->count_InterestAttempt, 0);
  EXPECT_EQ(interstitial_requests(), before + 1);
}

// The walk reaches the adapter through its "startapp" slot, as a keyword and as the fallback.
TEST_F(StartAppEventHandlerTest, TheWalkShowsWhenReadyAndLoadsWhenNot) {
  start_adapter();
  EXPECT_TRUE(NetworkRoles::startapp.get() == Ref<StartAppFallbackRole>(startapp));
  ReaderXMLController::add_adorderHandler(0, "startapp");
  manager->show_AD_Inster_NOW(0);
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].network, AdNetwork::StartApp);
  ad_exchange().close_top();
  rt.step(3);

  // Not ready: a keyword step loads; the exhausted walk's fallback resets and loads too.
  fill(false);
  startapp->request_interest();
  rt.step(4);
  ASSERT_FALSE(startapp->is_Available_Interest);
  ASSERT_EQ(startapp->count_InterestAttempt, 2);
  const int before = interstitial_requests();
  EXPECT_FALSE(manager->show_AD_NetworkInster("startapp"));
  EXPECT_EQ(interstitial_requests(), before + 1);
  manager->last_insterAd(0);
  EXPECT_EQ(startapp->count_InterestAttempt, 0);
  EXPECT_FALSE(rt.log().contains("Mediation: no startapp adapter, not ready"));
}

// With the configuration parsed and no house card, one exhausted walk asks StartApp twice in
// the same call; the second request supersedes the first, so one answer is heard.
TEST_F(StartAppEventHandlerTest, TheFallbacksTwoRequestsInOneCallAreHeardOnce) {
  start_adapter(false);
  store->is_ParsingDone = true;
  fill(true);
  const int before = interstitial_requests();
  rt.log().clear();
  manager->last_insterAd(0);
  EXPECT_EQ(interstitial_requests(), before + 2);
  EXPECT_EQ(manager->count_attempts, 0);  // the limit was reached and reset
  rt.step(2);
  EXPECT_EQ(rt.log().count(kReceived), 1);
  EXPECT_TRUE(startapp->is_Available_Interest);
  EXPECT_EQ(startapp->count_InterestAttempt, 0);
}

// An exhausted video walk only loads; the StartApp video it loads is never shown at an
// interstitial moment, so it rewards nothing.
TEST_F(StartAppEventHandlerTest, AStartAppVideoIsNeverShownAndRewardsNothing) {
  // Start: the interstitial and its two retries fail, the video fills.
  ad_exchange().script(AdNetwork::StartApp,
                       {Outcome::fail("No fill"), Outcome::fill(), Outcome::fail("No fill"), Outcome::fail("No fill")});
  start_adapter();
  ASSERT_FALSE(startapp->is_Available_Interest);

  manager->show_AD_Video();  // no video order: only StartApp's video load
  EXPECT_EQ(requests(AdNetwork::StartApp, AdKind::RewardedVideo), 2);
  EXPECT_TRUE(ad_exchange().screen().empty());
  rt.step();

  startapp->show_Interestad();  // no interstitial held: the held video does not stand in
  EXPECT_TRUE(ad_exchange().screen().empty());
  rt.step(2);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(rt.log().contains("Manager Controller Give Reward."));
}

// A request superseded by a newer one is heard no more: its late failure neither clears the
// readiness the newer one set nor spends a retry.
TEST_F(StartAppEventHandlerTest, ALateFailureOfASupersededRequestChangesNothing) {
  start_adapter();
  ad_exchange().script(AdNetwork::StartApp, {Outcome::fail("late").after(1.0), Outcome::fill()});
  rt.log().clear();
  startapp->request_interest();  // fails in 1 s
  startapp->request_interest();  // fills next frame
  rt.step();
  ASSERT_TRUE(startapp->is_Available_Interest);
  rt.advance(1.5);
  EXPECT_TRUE(startapp->is_Available_Interest);
  EXPECT_EQ(startapp->count_InterestAttempt, 0);
  EXPECT_FALSE(rt.log().contains(kFailed));
  EXPECT_EQ(interstitial_requests(), 3);  // start, then the two above: no retry
}

TEST_F(StartAppEventHandlerTest, EventsAfterTheAdapterIsDestroyedReachNothing) {
  start_adapter();
  ad_exchange().network_settings(AdNetwork::StartApp).latency = 0.5;
  in_one_frame([&] {
    startapp->show_Interestad();  // on screen, and a request in flight
    destroy(ads_object());
  });
  rt.log().clear();
  ad_exchange().click_top();
  ad_exchange().close_top();
  rt.advance(1.0);
  EXPECT_FALSE(rt.log().contains(kReceived));
  EXPECT_FALSE(rt.log().contains("Ad startappInstClicked"));
  EXPECT_FALSE(rt.log().contains("Ad startappInstHidden"));
  // The slot is empty again: the fallback treats StartApp as missing.
  manager->last_insterAd(0);
  EXPECT_TRUE(rt.log().contains("Mediation: no startapp adapter, not ready"));
}

}  // namespace
}  // namespace fps
