/*
 * Follows Audience Network interstitials and rewarded videos from load to close through the
 * simulated exchange. A Recorder hooked to an ad lists its callbacks in order, while the exchange
 * is scripted for outcomes and asked what is on screen, shown or requested. Callbacks arrive
 * during runtime steps, not inside load_ad(), so tests step before they compare. The rest covers
 * lifetime: ads disposed, destroyed, expired, tied to a scene object, or replaced from within
 * their own handlers.
 */
#include "platform/ads/audience_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/time.h"
#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using audience_network::FullScreenAd;
using audience_network::InterstitialAd;
using audience_network::RewardedVideoAd;
using Outcome = SimAdExchange::Outcome;

// Hooks every callback of an ad to a list of what happened.
struct Recorder {
  std::vector<std::string> events;
  std::vector<long> frames;

  void note(std::string event) {
    events.push_back(std::move(event));
    frames.push_back(frame_count());
  }
  // The handlers keep a pointer to this Recorder, so it must live as long as the ad can still call
  // back. Declare it before the ad, as the tests do.
  void attach(FullScreenAd& ad) {
    ad.on_loaded = [this] { note("loaded"); };
    ad.on_failed = [this](const std::string& error) { note("failed: " + error); };
    ad.on_impression = [this] { note("impression"); };
    ad.on_clicked = [this] { note("clicked"); };
    ad.on_closed = [this] { note("closed"); };
  }
  void attach(RewardedVideoAd& ad) {
    // The cast selects the base overload. Without it the call would pick this same function again
    // and recurse without end.
    attach(static_cast<FullScreenAd&>(ad));
    ad.on_complete = [this] { note("complete"); };
  }
};

class AudienceNetworkTest : public ::testing::Test {
 protected:
  AudienceNetworkTest() { net().latency = 0; }
  // Returns a reference to the live settings, so a test can change latency, expiry or duration in
  // the middle of a run.
  NetworkSettings& net() { return ad_exchange().network_settings(AdNetwork::AudienceNetwork); }

  TestRuntime rt;
  Recorder rec;
};

TEST_F(AudienceNetworkTest, ALoadedInterstitialShowsUntilClosed) {
  net().latency = 0.5;
  auto ad = std::make_unique<InterstitialAd>("fb-inter-1");
  rec.attach(*ad);
  ad->load_ad();
  EXPECT_TRUE(rec.events.empty());  // never inside the call
  EXPECT_FALSE(ad->is_valid());
  // Two steps of 0.25 add up to the 0.5 latency.
  rt.step(2, 0.25);
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(ad->is_valid());

  EXPECT_TRUE(ad->show());
  EXPECT_FALSE(ad->is_valid());  // shown: a new load is needed
  EXPECT_FALSE(ad->show());
  const auto screen = ad_exchange().screen();
  ASSERT_EQ(screen.size(), 1u);
  EXPECT_EQ(screen[0].network, AdNetwork::AudienceNetwork);
  EXPECT_EQ(screen[0].placement_id, "fb-inter-1");
  EXPECT_EQ(screen[0].kind, AdKind::Interstitial);

  // Delivers the impression before the click is made, which fixes the order checked below.
  rt.step();
  ad_exchange().click_top();
  rt.step();
  EXPECT_EQ(ad_exchange().screen().size(), 1u);  // clicking does not close it
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "impression", "clicked", "closed"}));
  EXPECT_TRUE(ad_exchange().screen().empty());
  // shown() still lists the ad after it has closed, whereas screen() holds those open now.
  ASSERT_EQ(ad_exchange().shown().size(), 1u);
  EXPECT_EQ(ad_exchange().shown()[0].placement_id, "fb-inter-1");
}

// script is what the exchange is told to answer. It is left empty where the placement id itself
// causes the failure.
struct FailCase {
  std::string placement_id;
  std::vector<Outcome> script;
  std::string expected;
};

TEST_F(AudienceNetworkTest, AFailedLoadReportsTheNetworksTextAndLeavesNothingToShow) {
  const std::vector<FailCase> cases = {
      {"fb-1", {Outcome::fail("No fill")}, "failed: No fill"},
      {"fb-1", {Outcome::fail("Network Error")}, "failed: Network Error"},
      {"", {}, "failed: Invalid placement id: the id is empty"},  // still sent, fails there
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    Recorder local;
    ad_exchange().script(AdNetwork::AudienceNetwork, c.script);
    InterstitialAd ad(c.placement_id);
    local.attach(ad);
    ad.load_ad();
    rt.step();
    EXPECT_EQ(local.events, std::vector<std::string>{c.expected});
    EXPECT_FALSE(ad.is_valid());
    EXPECT_FALSE(ad.show());
  }
  // One request for each row, the one with the empty id included.
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AudienceNetwork), 3);
  EXPECT_TRUE(ad_exchange().shown().empty());
}

TEST_F(AudienceNetworkTest, ShowWithoutALoadDoesNothing) {
  InterstitialAd inter("fb-1");
  RewardedVideoAd video("");
  rec.attach(inter);
  rec.attach(video);
  EXPECT_FALSE(inter.show());
  EXPECT_FALSE(video.show());
  rt.step(3);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_TRUE(ad_exchange().screen().empty());
  EXPECT_TRUE(ad_exchange().requests().empty());  // and it does not load by itself
}

TEST_F(AudienceNetworkTest, DisposeStopsEveryCallbackStillToCome) {
  // Disposed while the load is in flight.
  InterstitialAd in_flight("fb-1");
  rec.attach(in_flight);
  in_flight.load_ad();
  in_flight.dispose();
  rt.step(2);
  EXPECT_TRUE(rec.events.empty());

  // Disposed with an ad loaded: the ad is gone, and a later load does nothing.
  InterstitialAd loaded("fb-2");
  rec.attach(loaded);
  loaded.load_ad();
  rt.step();
  ASSERT_EQ(rec.events, std::vector<std::string>{"loaded"});
  loaded.dispose();
  EXPECT_FALSE(loaded.is_valid());
  EXPECT_FALSE(loaded.show());
  loaded.load_ad();
  rt.step(2);
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
  // The two requests are those of in_flight and of loaded before its dispose; the load after it
  // sent nothing.
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AudienceNetwork), 2);

  // Disposed while on screen: it stays until closed, and closing reports nothing.
  InterstitialAd shown("fb-3");
  rec.attach(shown);
  shown.load_ad();
  rt.step();
  ASSERT_TRUE(shown.show());
  shown.dispose();
  ad_exchange().close_top();
  rt.step();
  // The second "loaded" is from shown. Its impression is missing as well, because it was disposed
  // before the next step.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "loaded"}));
}

TEST_F(AudienceNetworkTest, AnAdDestroyedWhileLoadingIsNeverCalledBack) {
  auto ad = std::make_unique<InterstitialAd>("fb-1");
  rec.attach(*ad);
  ad->load_ad();
  ad.reset();
  rt.step(2);
  EXPECT_TRUE(rec.events.empty());

  // Destroyed while on screen: closing it later reaches nobody.
  auto on_screen = std::make_unique<RewardedVideoAd>("video");
  rec.attach(*on_screen);
  on_screen->load_ad();
  rt.step();
  ASSERT_TRUE(on_screen->show());
  on_screen.reset();
  // The ad is still on the exchange's screen although its object is gone, so it can be closed
  // without anyone to tell.
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
}

TEST_F(AudienceNetworkTest, TheAdGoesQuietOnceItsViewObjectIsDestroyed) {
  net().latency = 0.25;
  Ref<SceneObject> owner = create_object("ads");
  InterstitialAd ad("fb-1");
  rec.attach(ad);
  ad.register_for_ad_view(owner);
  ad.load_ad();
  // Outlasts the 0.25 latency, showing that registration alone does not hold callbacks back.
  rt.advance(0.5);
  ASSERT_EQ(rec.events, std::vector<std::string>{"loaded"});  // alive: events arrive

  ad.load_ad();
  destroy(owner);  // gone at the end of the next frame, before the outcome comes
  rt.advance(0.5);
  // A Ref tests false once its object has been destroyed.
  EXPECT_FALSE(owner);
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});

  // An ad never registered keeps delivering.
  InterstitialAd free_ad("fb-2");
  rec.attach(free_ad);
  free_ad.load_ad();
  rt.advance(0.5);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "loaded"}));
}

// Falls back through three placement tiers, replacing its ad from inside the failure
// handler: the old ad object dies while its own handler runs.
class TieredLoader {
 public:
  std::vector<std::string> tiers{"tier-1", "tier-2", "tier-3"};
  std::shared_ptr<InterstitialAd> ad;
  std::vector<std::string> log;
  int tier = 0;

  // Builds an ad for the current tier and starts loading it. The handlers reach the ad through the
  // member and not through a captured pointer, so "loaded" names whichever ad is held when it
  // runs.
  void load() {
    ad = std::make_shared<InterstitialAd>(tiers.at(static_cast<std::size_t>(tier)));
    ad->on_loaded = [this] { log.push_back("loaded " + ad->placement_id()); };
    ad->on_failed = [this](const std::string& error) {
      log.push_back("failed " + error);
      // Stops at the last tier: with three tiers, tier goes 0, 1, 2, and at 2 the test 3 < 3
      // fails. That failure is logged and nothing more is loaded.
      if (tier + 1 < static_cast<int>(tiers.size())) {
        ++tier;
        load();                    // replaces `ad`, destroying the object whose handler this is
        log.push_back("retried");  // the handler's own captures are still readable
      }
    };
    ad->load_ad();
  }
};

TEST_F(AudienceNetworkTest, AHandlerMayReplaceItsOwnAdWhileItRuns) {
  // Outcomes are scripted by placement id. "tier-3" has none and gets the exchange's default, a
  // filled ad.
  ad_exchange().script(AdNetwork::AudienceNetwork, "tier-1", {Outcome::fail("No fill")});
  ad_exchange().script(AdNetwork::AudienceNetwork, "tier-2", {Outcome::fail("Timeout")});
  TieredLoader loader;
  loader.load();
  rt.step(5);
  // "retried" directly follows each failure, so the load started inside the handler is not
  // answered until the handler has finished.
  EXPECT_EQ(loader.log,
            (std::vector<std::string>{"failed No fill", "retried", "failed Timeout", "retried", "loaded tier-3"}));
  std::vector<std::string> asked;
  for (const auto& r : ad_exchange().requests()) asked.push_back(r.placement_id);
  EXPECT_EQ(asked, (std::vector<std::string>{"tier-1", "tier-2", "tier-3"}));
  EXPECT_TRUE(loader.ad->is_valid());
}

TEST_F(AudienceNetworkTest, LoadingAgainReplacesTheHeldAdWhenTheNewOneArrives) {
  InterstitialAd ad("fb-1");
  rec.attach(ad);
  ad.load_ad();
  rt.step();
  // Scripted after the first load was answered, so these outcomes go to the second and third
  // loads.
  ad_exchange().script(AdNetwork::AudienceNetwork, {Outcome::fail("No fill"), Outcome::fill()});
  ad.load_ad();
  rt.step();
  EXPECT_TRUE(ad.is_valid());  // a failed reload keeps the ad that was there
  ad.load_ad();
  rt.step();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "failed: No fill", "loaded"}));
  EXPECT_TRUE(ad.show());
  EXPECT_FALSE(ad.show());  // one ad held, not two
}

TEST_F(AudienceNetworkTest, LoadedAdsExpire) {
  net().expiry = 60;
  InterstitialAd ad("fb-1");
  ad.load_ad();
  rt.step();
  // 59 seconds stays under the expiry of 60; the 2 added below bring it to 61 and past it.
  rt.advance(59);
  EXPECT_TRUE(ad.is_valid());
  rt.advance(2);
  EXPECT_FALSE(ad.is_valid());
  EXPECT_FALSE(ad.show());
}

// ad_duration 0 keeps the video open until it is closed by hand, and a positive value lets it end
// by itself. watched is used when closing by hand.
struct VideoCase {
  std::string name;
  double ad_duration;
  bool close_by_hand;
  bool watched;
  std::vector<std::string> expected;
};

TEST_F(AudienceNetworkTest, ARewardedVideoCompletesOnlyWhenWatchedToTheEnd) {
  const std::vector<VideoCase> cases = {
      {"closed at the end", 0, true, true, {"loaded", "impression", "complete", "closed"}},
      {"skipped", 0, true, false, {"loaded", "impression", "closed"}},
      {"ran its length", 30, false, true, {"loaded", "impression", "complete", "closed"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting outlasts a row, so each row sets its own value before its video is shown.
    net().ad_duration = c.ad_duration;
    Recorder local;
    RewardedVideoAd video("fb-video");
    local.attach(video);
    video.load_ad();
    rt.step();
    ASSERT_TRUE(video.show());
    EXPECT_EQ(ad_exchange().screen().back().kind, AdKind::RewardedVideo);
    if (c.close_by_hand) {
      rt.step();
      ad_exchange().close_top(c.watched);
    }
    // Passes the 30 second video's end. In the rows closed by hand it delivers the closing events.
    rt.advance(31);
    EXPECT_EQ(local.events, c.expected);
    EXPECT_TRUE(ad_exchange().screen().empty());
  }
}

TEST_F(AudienceNetworkTest, TheCompletionHandlerMayDestroyTheVideo) {
  auto video = std::make_unique<RewardedVideoAd>("fb-video");
  rec.attach(*video);
  // Replaces the handler set by attach(), so it has to note "complete" itself.
  video->on_complete = [&] {
    rec.note("complete");
    video.reset();
  };
  video->load_ad();
  rt.step();
  ASSERT_TRUE(video->show());
  // With no argument the video counts as watched. It closes before any step, yet the impression is
  // still reported ahead of the completion.
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(video, nullptr);
  // "closed" would come after "complete", but by then the ad is gone and there is no one to call.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "impression", "complete"}));
}

}  // namespace
}  // namespace fps
