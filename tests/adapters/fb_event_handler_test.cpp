#include "adapters/fb_event_handler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adapter_fixture.h"
#include "mediation/network_roles.h"
#include "platform/settings.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

constexpr const char* kFailed = "Interstitial ad fb failed to load with error: No fill";

class FbEventHandlerTest : public AdapterTest {
 protected:
  FbEventHandlerTest() {
    store->FB_InterId = "fb-inter-1";
    store->FB_2InterId = "fb-inter-2";
    store->FB_3InterId = "fb-inter-3";
  }

  // Adds the adapter; its start (next frame) makes the first load.
  void add_adapter() { fb = ads_object()->add_component<FBEventHandler>(); }

  // The placement ids of the Audience Network's interstitial requests, in order.
  std::vector<std::string> interstitial_ids() const {
    std::vector<std::string> ids;
    for (const auto& r : ad_exchange().requests()) {
      if (r.network == AdNetwork::AudienceNetwork && r.kind == AdKind::Interstitial) ids.push_back(r.placement_id);
    }
    return ids;
  }
  void fail_ids(const std::vector<std::string>& ids) {
    for (const auto& id : ids) ad_exchange().script(AdNetwork::AudienceNetwork, id, {Outcome::fail("No fill")});
  }

  Ref<FBEventHandler> fb;
};

using Ids = std::vector<std::string>;

// Each failure moves to the next id; a success clears both checks, so the load after the
// next show starts again at the first id. A failure of the third id ends the walk.
TEST_F(FbEventHandlerTest, FailedLoadsWalkTheThreeIdTiers) {
  struct Case {
    const char* name;
    Ids failing;
    Ids asked;
    bool ready;
    bool first_check;
    bool second_check;
  };
  const std::vector<Case> cases = {
      {"first loads", {}, {"fb-inter-1"}, true, false, false},
      {"second loads", {"fb-inter-1"}, {"fb-inter-1", "fb-inter-2"}, true, false, false},
      {"third loads", {"fb-inter-1", "fb-inter-2"}, {"fb-inter-1", "fb-inter-2", "fb-inter-3"}, true, false, false},
      {"all fail",
       {"fb-inter-1", "fb-inter-2", "fb-inter-3"},
       {"fb-inter-1", "fb-inter-2", "fb-inter-3"},
       false,
       true,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh adapter per case, on an object of its own.
    Ref<SceneObject> object = create_object("AdsCaller");
    fail_ids(c.failing);
    const std::size_t before = interstitial_ids().size();
    rt.log().clear();
    fb = object->add_component<FBEventHandler>();
    rt.step(8);  // start, then one frame per tier
    const Ids all = interstitial_ids();
    EXPECT_EQ(Ids(all.begin() + static_cast<long>(before), all.end()), c.asked);
    EXPECT_EQ(fb->is_Available_Interest, c.ready);
    EXPECT_EQ(fb->firstIDcheck, c.first_check);
    EXPECT_EQ(fb->secondIDcheck, c.second_check);
    EXPECT_EQ(rt.log().count(kFailed), static_cast<int>(c.failing.size()));
    EXPECT_EQ(rt.log().count("Interstitial ad fb loaded."), c.ready ? 1 : 0);
    if (c.ready) {
      // The next load starts again at the first id.
      fb->ShowInterstitial();
      EXPECT_EQ(interstitial_ids().back(), "fb-inter-1");
      ad_exchange().close_top();
    }
    destroy(object);
    rt.step(2);
  }
}

TEST_F(FbEventHandlerTest, AfterAllThreeFailEveryLoadTriesTheThirdIdOnly) {
  fail_ids({"fb-inter-1", "fb-inter-2", "fb-inter-3", "fb-inter-3"});
  add_adapter();
  rt.step(8);
  ASSERT_EQ(interstitial_ids().size(), 3u);

  fb->LoadInterstitial();
  rt.step(4);
  EXPECT_EQ(interstitial_ids(), (Ids{"fb-inter-1", "fb-inter-2", "fb-inter-3", "fb-inter-3"}));
  EXPECT_EQ(rt.log().count(kFailed), 4);
  EXPECT_TRUE(fb->firstIDcheck && fb->secondIDcheck);

  // A success starts the chain again at the first id.
  fb->LoadInterstitial();
  rt.step();
  EXPECT_TRUE(fb->is_Available_Interest);
  EXPECT_FALSE(fb->firstIDcheck || fb->secondIDcheck);
  EXPECT_EQ(fb->get_fbid(), "fb-inter-1");
}

TEST_F(FbEventHandlerTest, ShowingPutsTheAdOnScreenAndLoadsTheNextAtOnce) {
  add_adapter();
  rt.step(2);
  ASSERT_TRUE(fb->is_Available_Interest);

  fb->ShowInterstitial();
  EXPECT_FALSE(fb->is_Available_Interest);
  EXPECT_EQ(interstitial_ids().size(), 2u);  // the next load, in the same call
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].network, AdNetwork::AudienceNetwork);

  // The shown ad was replaced by the new load, but its own events still arrive, in the first
  // frame after it closed.
  rt.step();
  EXPECT_EQ(rt.log().count("Interstitial ad fb logged impression."), 0);  // behind the ad
  ad_exchange().click_top();
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(rt.log().count("Interstitial ad fb logged impression."), 1);
  EXPECT_EQ(rt.log().count("Interstitial ad fb clicked."), 1);
  EXPECT_TRUE(ad_exchange().screen().empty());
  EXPECT_TRUE(fb->is_Available_Interest);  // the next one
}

TEST_F(FbEventHandlerTest, ShowingWhileNotReadyChangesNothing) {
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).fill_rate = 0;
  add_adapter();
  rt.step(8);
  const auto asked = interstitial_ids();
  fb->ShowInterstitial();
  EXPECT_EQ(interstitial_ids(), asked);
  EXPECT_TRUE(ad_exchange().screen().empty());
  EXPECT_TRUE(fb->firstIDcheck && fb->secondIDcheck);
}

TEST_F(FbEventHandlerTest, OffAndroidTheFirstLoadIsNotMade) {
  rt.device().set_platform(RuntimePlatform::WindowsPlayer);
  add_adapter();
  rt.step(3);
  EXPECT_TRUE(interstitial_ids().empty());
  EXPECT_FALSE(fb->is_Available_Interest);
}

// The walk reaches the adapter through its "fb" slot: ready shows, not ready loads.
TEST_F(FbEventHandlerTest, TheWalkShowsWhenReadyAndLoadsWhenNot) {
  ReaderXMLController::add_adorderHandler(0, "fb");
  add_adapter();
  EXPECT_EQ(NetworkRoles::interstitial->find("fb"), static_cast<InterstitialRole*>(fb.get()));
  rt.step(2);
  ASSERT_TRUE(fb->is_Available_Interest);

  manager->show_AD_Inster_NOW(0);
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].placement_id, "fb-inter-1");
  EXPECT_FALSE(rt.log().contains("Mediation: no fb adapter, not ready"));
  ad_exchange().close_top();

  // Not ready, its load for the same id in flight: the walk keeps that request and goes on.
  const std::size_t before = interstitial_ids().size();
  EXPECT_FALSE(manager->show_AD_NetworkInster("fb"));
  EXPECT_EQ(interstitial_ids().size(), before);
  EXPECT_EQ(rt.log().count("Interstitial ad fb still loading, request kept"), 1);
  EXPECT_EQ(ad_exchange().screen().size(), 0u);
  rt.step();
  EXPECT_TRUE(fb->is_Available_Interest);  // the kept request filled

  // Not ready and nothing under way (it failed): the walk asks again.
  fail_ids({"fb-inter-1", "fb-inter-2", "fb-inter-3"});
  fb->ShowInterstitial();
  ad_exchange().close_top();
  rt.step(4);
  ASSERT_FALSE(fb->is_Available_Interest);
  const std::size_t failed = interstitial_ids().size();
  EXPECT_FALSE(manager->show_AD_NetworkInster("fb"));
  EXPECT_EQ(interstitial_ids().size(), failed + 1);
}

// A network slower than the gap between walks: each walk finds the load under way and keeps
// it, so the request made at the first walk fills and the third walk shows it.
TEST_F(FbEventHandlerTest, WalksWithinOneLatencyKeepTheRequestAndTheThirdShows) {
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 61;
  ReaderXMLController::add_adorderHandler(0, "fb");
  add_adapter();
  rt.step();  // start: the first load
  ASSERT_EQ(interstitial_ids().size(), 1u);
  manager->show_AD_Inster_NOW(0);
  rt.advance(60);
  manager->show_AD_Inster_NOW(0);
  EXPECT_EQ(interstitial_ids().size(), 1u);
  EXPECT_EQ(rt.log().count("Interstitial ad fb still loading, request kept"), 2);
  EXPECT_TRUE(ad_exchange().screen().empty());
  rt.advance(60);
  manager->show_AD_Inster_NOW(0);
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].network, AdNetwork::AudienceNetwork);
}

// An empty tier id is never requested: that tier counts as failed at once with one line, and
// once every tier has failed, loads stay on the last tier that has an id.
TEST_F(FbEventHandlerTest, AnEmptyTierIdCountsAsFailedWithoutARequest) {
  struct Case {
    const char* name;
    Ids tiers;    // the three ids in the store
    Ids failing;  // ids the network fails
    Ids asked;    // requests from the start's chain
    Ids lines;    // tiers logged as empty
    Ids locked;   // the request of a load after the chain, if any
  };
  const std::string empty = "Interstitial ad fb has no placement id, counted as failed: tier ";
  const std::vector<Case> cases = {
      {"second empty",
       {"fb-inter-1", "", "fb-inter-3"},
       {"fb-inter-1"},
       {"fb-inter-1", "fb-inter-3"},
       {"2"},
       {"fb-inter-1"}},
      {"all empty", {"", "", ""}, {}, {}, {"1", "2", "3"}, {}},
      {"third empty, the others fail",
       {"fb-inter-1", "fb-inter-2", ""},
       {"fb-inter-1", "fb-inter-2", "fb-inter-2"},
       {"fb-inter-1", "fb-inter-2"},
       {"3"},
       {"fb-inter-2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store->FB_InterId = c.tiers[0];
    store->FB_2InterId = c.tiers[1];
    store->FB_3InterId = c.tiers[2];
    Ref<SceneObject> object = create_object("AdsCaller");
    fail_ids(c.failing);
    const std::size_t before = interstitial_ids().size();
    rt.log().clear();
    fb = object->add_component<FBEventHandler>();
    rt.step(8);
    Ids all = interstitial_ids();
    EXPECT_EQ(Ids(all.begin() + static_cast<long>(before), all.end()), c.asked);
    for (const char* tier : {"1", "2", "3"}) {
      const bool expected = std::find(c.lines.begin(), c.lines.end(), tier) != c.lines.end();
      EXPECT_EQ(rt.log().count(empty + tier), expected ? 1 : 0) << tier;
    }
    const std::size_t chained = interstitial_ids().size();
    fb->LoadInterstitial();
    rt.step(2);
    all = interstitial_ids();
    EXPECT_EQ(Ids(all.begin() + static_cast<long>(chained), all.end()), c.locked);
    destroy(object);
    rt.step(2);
  }
}

// A load superseded by a newer one is disposed; its failure, due later than the newer
// load's success, neither clears readiness nor moves the id tiers.
TEST_F(FbEventHandlerTest, ALateFailureOfASupersededLoadChangesNothing) {
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).fill_rate = 0;
  add_adapter();
  rt.step(8);  // all three tiers failed: loads use the third id
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).fill_rate = 1;
  ad_exchange().script(AdNetwork::AudienceNetwork, "fb-inter-3", {Outcome::fail("late").after(1.0), Outcome::fill()});
  rt.log().clear();

  fb->LoadInterstitial();  // will fail late
  fb->LoadInterstitial();  // replaces it, and loads
  // Released: the one that failed at start, then the superseded one.
  EXPECT_EQ(rt.log().count("sdk fb destroy interstitial fb-inter-3"), 2);
  rt.step();
  ASSERT_TRUE(fb->is_Available_Interest);
  EXPECT_FALSE(fb->firstIDcheck);

  rt.advance(1.5);
  EXPECT_TRUE(fb->is_Available_Interest);
  EXPECT_FALSE(fb->firstIDcheck || fb->secondIDcheck);
  EXPECT_FALSE(rt.log().contains("Interstitial ad fb failed to load with error: late"));
  EXPECT_EQ(interstitial_ids().size(), 5u);  // three tiers, then the two above: no retry
}

// A load replacing a ready ad takes its readiness with it: the walk is never told an ad is
// ready that the adapter no longer holds.
TEST_F(FbEventHandlerTest, ALoadThatReplacesAReadyAdClearsReadiness) {
  ad_exchange().script(AdNetwork::AudienceNetwork, "fb-inter-1", {Outcome::fill(), Outcome::fill().after(1.0)});
  add_adapter();
  rt.step(2);
  ASSERT_TRUE(fb->is_Available_Interest);
  fb->LoadInterstitial();
  EXPECT_FALSE(fb->is_Available_Interest);
  EXPECT_FALSE(manager->show_AD_NetworkInster("fb"));
  rt.advance(1.5);
  EXPECT_TRUE(fb->is_Available_Interest);
}

TEST_F(FbEventHandlerTest, EventsAfterTheAdapterIsDestroyedReachNothing) {
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 0.5;
  add_adapter();
  rt.step();  // the first load is in flight
  ASSERT_EQ(interstitial_ids().size(), 1u);
  destroy(ads_object());
  rt.step();
  EXPECT_EQ(rt.log().count("InterstitialAdTest was destroyed!"), 1);
  EXPECT_EQ(rt.log().count("sdk fb destroy interstitial fb-inter-1"), 1);

  rt.advance(1.0);
  EXPECT_FALSE(rt.log().contains("Interstitial ad fb loaded."));
  EXPECT_EQ(interstitial_ids().size(), 1u);
  // The slot is empty again: the walk treats "fb" as missing.
  EXPECT_FALSE(manager->show_AD_NetworkInster("fb"));
  EXPECT_TRUE(rt.log().contains("Mediation: no fb adapter, not ready"));
}

TEST_F(FbEventHandlerTest, AnAdOnScreenWhenTheAdapterGoesReportsNothingMore) {
  add_adapter();
  rt.step(2);
  in_one_frame([&] {
    fb->ShowInterstitial();
    destroy(ads_object());  // the adapter goes at the end of the frame of the show
  });
  rt.log().clear();
  ad_exchange().click_top();
  ad_exchange().close_top();
  rt.step(2);
  EXPECT_FALSE(rt.log().contains("Interstitial ad fb clicked."));
  EXPECT_FALSE(rt.log().contains("Interstitial ad fb logged impression."));
}

TEST_F(FbEventHandlerTest, TheRewardedVideoUsesTheStoredIdAndRewardsNothing) {
  add_adapter();
  rt.step(2);

  fb->ShowRewardedVideo();  // nothing loaded: nothing happens
  EXPECT_EQ(requests(AdNetwork::AudienceNetwork, AdKind::RewardedVideo), 0);

  // No "FBVideo_ID" yet: the empty id is sent and fails.
  fb->LoadRewardedVideo();
  rt.step();
  ASSERT_EQ(requests(AdNetwork::AudienceNetwork, AdKind::RewardedVideo), 1);
  EXPECT_EQ(ad_exchange().requests().back().placement_id, "");
  EXPECT_FALSE(fb->is_Available_RewardVideo);
  bool failed_line = false;
  for (const auto& line : rt.log().lines()) {
    failed_line |= line.rfind("RewardedVideo ad failed to load with error: ", 0) == 0;
  }
  EXPECT_TRUE(failed_line);

  settings().set_string(FBEventHandler::kVideoIdKey, "fb-video-1");
  fb->LoadRewardedVideo();
  rt.step();
  ASSERT_TRUE(fb->is_Available_RewardVideo);
  EXPECT_TRUE(rt.log().contains("RewardedVideo ad loaded."));

  fb->ShowRewardedVideo();
  EXPECT_FALSE(fb->is_Available_RewardVideo);
  EXPECT_EQ(requests(AdNetwork::AudienceNetwork, AdKind::RewardedVideo), 3);  // the next one at once
  ad_exchange().close_top(true);                                              // watched to the end
  rt.step(2);
  EXPECT_TRUE(rt.log().contains("RewardedVideo ad logged impression."));
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(rt.log().contains("Manager Controller Give Reward."));
}

}  // namespace
}  // namespace fps
