#include "mediation/adscaller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/device.h"
#include "tests/mediation/mediation_fixture.h"

namespace fps::testing {
namespace {

using Journal = std::vector<std::string>;
using Outcome = SimAdExchange::Outcome;

class AdscallerTest : public MediationTest {
 protected:
  // Order lists whose one ready stand-in tells which order number a placement passed.
  void mark_orders() {
    // Each order list names a single network, so "show cb" in the journal means the placement
    // passed order number 1. The loop sets the adapters already in stand_in, which is why the
    // tests call this after make_ads.
    set_order(0, "fb");
    set_order(1, "cb");
    set_order(2, "adcolony");
    for (const auto& [keyword, adapter] : stand_in) adapter->interstitial_is_ready = true;
  }
  const BannerAd* banner(AdNetwork network, const std::string& position = "top") const {
    // Gives the first match in the exchange's list, or null. The pointer leads into that list, so
    // use it at once and do not keep it over a step that may add or drop banners.
    for (const auto& b : ad_exchange().banners()) {
      if (b.network == network && b.position == position) return &b;
    }
    return nullptr;
  }
  bool visible(AdNetwork network, const std::string& position = "top") const {
    const BannerAd* b = banner(network, position);
    return b != nullptr && b->visible;
  }
  int requests(AdNetwork network, AdKind kind) const {
    int n = 0;
    // Adds 1 for a request where both match. The AdMob rectangle is requested as a Banner too, so
    // it is part of a banner count.
    for (const auto& r : ad_exchange().requests()) n += r.network == network && r.kind == kind;
    return n;
  }
};

// --- placement entry points

TEST_F(AdscallerTest, ThePauseRotationPassesZeroOneTwoInTurn) {
  make_ads();
  mark_orders();
  for (int i = 0; i < 4; ++i) ads->on_pause_AD();
  EXPECT_EQ(journal(), (Journal{"show fb", "show cb", "show adcolony", "show fb"}));
  EXPECT_EQ(ads->pausecount, 1);

  // Switched off: nothing passes and the rotation stands still.
  store->checkFull_Pause = true;
  rt.log().clear();
  ads->on_pause_AD();
  ads->on_pause_AD();
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(ads->pausecount, 1);
  store->checkFull_Pause = false;
  // The two calls made while the switch was on did not advance the rotation, so this one uses
  // order number 1, cb, and not the number 0 that two more steps would give.
  ads->on_pause_AD();
  EXPECT_EQ(journal(), Journal{"show cb"});
}

TEST_F(AdscallerTest, EachPlacementPassesItsOrderNumberUnlessItsSwitchIsOn) {
  struct Case {
    std::string name;
    std::function<void(Adscaller&)> placement;
    // A pointer to the store's field lets one loop body work for the four switches; true means the
    // placement is off.
    bool ReaderXMLController::*switch_field;
    std::string shown;  // with the switch off
  };
  const std::vector<Case> cases = {
      {"pause", [](Adscaller& a) { a.on_pause_AD(); }, &ReaderXMLController::checkFull_Pause, "show fb"},
      {"failed", [](Adscaller& a) { a.on_fail_sucess_commercial_AD(); }, &ReaderXMLController::checkFull_SuccessFail,
       "show cb"},
      {"level selection", [](Adscaller& a) { a.on_levelselection(); }, &ReaderXMLController::checkFull_LevelMain,
       "show fb"},
      {"exit", [](Adscaller& a) { a.on_exit_AD(); }, &ReaderXMLController::checkFull_Exit, "show adcolony"},
  };
  make_ads();
  mark_orders();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one component, so the rotation is put back to 0 and the pause case can
    // expect fb.
    ads->pausecount = 0;
    (*store).*c.switch_field = true;
    rt.log().clear();
    c.placement(*ads);
    EXPECT_TRUE(journal().empty());
    (*store).*c.switch_field = false;
    c.placement(*ads);
    EXPECT_EQ(journal(), Journal{c.shown});

    // Not on Android: nothing, whatever the switch says.
    rt.device().set_platform(RuntimePlatform::IPhonePlayer);
    rt.log().clear();
    c.placement(*ads);
    EXPECT_TRUE(journal().empty());
    rt.device().set_platform(RuntimePlatform::Android);
  }
}

TEST_F(AdscallerTest, ASwitchFromADocumentReadsTheLetterTest) {
  ASSERT_TRUE(store->load_document("<Config><ADDIDs CheckFull_Pause=\"True\" CheckFull_Exit=\"1\" /></Config>").ok());
  store->type_xml = XMLType::local;
  store->apply_document();
  // Both lists lead to the same ready adapter, so two lines would appear if both placements ran,
  // and the single one shows that just one did.
  set_order(0, "fb");
  set_order(2, "fb");
  make_ads();
  stand_in["fb"]->interstitial_is_ready = true;
  ads->on_pause_AD();  // "True": on, so the pause placement is off
  ads->on_exit_AD();   // "1": off, so the exit placement runs
  EXPECT_EQ(journal(), Journal{"show fb"});
}

// --- banner hand-over

struct HandOverCase {
  std::string name;
  bool fb, admob, irns;  // which networks fill
  AdNetwork holder;      // the one banner the player sees at the top
  int irns_displays;     // ironSource banners put back on screen by the hand-over
};

class BannerHandOverTest : public AdscallerTest, public ::testing::WithParamInterface<HandOverCase> {};

// Follows the top slot along its chain: Audience Network, AdMob, ironSource, AppLovin. If only
// ironSource fills, for example, AdMob gets two banner requests, the preloaded ironSource banner
// is shown once, and it is the only one visible.
TEST_P(BannerHandOverTest, TheTopSlotGoesToTheFirstNetworkThatFills) {
  const HandOverCase& c = GetParam();
  fill(AdNetwork::AudienceNetwork, c.fb);
  fill(AdNetwork::AdMob, c.admob);
  fill(AdNetwork::IronSource, c.irns);
  net(AdNetwork::AudienceNetwork).latency = 0.1;  // answers after the adapters started
  net(AdNetwork::AdMob).latency = 0.2;            // after ironSource preloaded its banner
  AdsParts parts;
  parts.fb_banner = true;
  make_ads(parts);
  rt.advance(1.0);

  int visible_count = 0;
  for (AdNetwork n : {AdNetwork::AudienceNetwork, AdNetwork::AdMob, AdNetwork::IronSource, AdNetwork::AppLovin}) {
    visible_count += visible(n) ? 1 : 0;
  }
  EXPECT_TRUE(visible(c.holder));
  EXPECT_EQ(visible_count, 1);
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner), c.fb ? 1 : 2);  // the rectangle, then the banner
  EXPECT_EQ(rt.log().count("sdk irns show banner"), c.irns_displays);
  // Set only when AdMob was asked and filled; if the Audience Network fills, AdMob's smart banner
  // is not requested.
  EXPECT_EQ(ads->checkisbanner, !c.fb && c.admob);
  EXPECT_FALSE(ads->checkingbanad);
}

// The last argument turns the case name into the test's suffix, so the names must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, BannerHandOverTest,
    ::testing::Values(HandOverCase{"AudienceNetworkFills", true, true, true, AdNetwork::AudienceNetwork, 0},
                      HandOverCase{"AdmobTakesOver", false, true, true, AdNetwork::AdMob, 0},
                      HandOverCase{"IronSourceTakesOver", false, false, true, AdNetwork::IronSource, 1},
                      HandOverCase{"AppLovinIsTheLastResort", false, false, false, AdNetwork::AppLovin, 0}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return info.param.name; });

TEST_F(AdscallerTest, HideSmartbannerLeavesOnlyTheIronSourceBanner) {
  fill(AdNetwork::AudienceNetwork, false);
  net(AdNetwork::AdMob).latency = 0.2;
  AdsParts parts;
  parts.fb_banner = true;
  make_ads(parts);
  rt.advance(1.0);
  ASSERT_TRUE(visible(AdNetwork::AdMob));
  // Every banner up at once: ironSource's preloaded one, AdMob's again, AppLovin's.
  irns->loadbanner();
  ads->request_admob_smartbanner();
  applovin->showBanner();
  rt.advance(0.2);
  ASSERT_TRUE(visible(AdNetwork::IronSource));
  ASSERT_TRUE(visible(AdNetwork::AdMob));
  ASSERT_TRUE(visible(AdNetwork::AppLovin));

  ads->hide_smartbanner();
  EXPECT_FALSE(visible(AdNetwork::AdMob));
  EXPECT_FALSE(visible(AdNetwork::AppLovin));
  EXPECT_FALSE(visible(AdNetwork::AudienceNetwork));
  EXPECT_TRUE(visible(AdNetwork::IronSource));
  EXPECT_TRUE(ads->checkisbanner);  // hidden, still loaded: shown again on the next request
  ads->request_admob_smartbanner();
  // No time passes between the request and this check, so the hidden banner is shown again and not
  // loaded anew.
  EXPECT_TRUE(visible(AdNetwork::AdMob));
}

// The Audience Network banner comes back while an AdMob banner is still loading.
class TopSlotTest : public AdscallerTest {
 protected:
  // Leaves the Audience Network banner on screen while an AdMob answer is still due, then lets
  // that answer arrive. The log is cleared just before it, so the tests see only the lines written
  // from then on.
  void start(Outcome admob_banner) {
    ad_exchange().script(AdNetwork::AudienceNetwork, "fb-banner", {Outcome::fail("No fill"), Outcome::fill()});
    // The rectangle asks first, then the banner the failure hands over to.
    ad_exchange().script(AdNetwork::AdMob, "admob-rec", {Outcome::fill(), admob_banner.after(0.5)});
    AdsParts parts;
    parts.fb_banner = true;
    make_ads(parts);  // the Audience Network failed: AdMob is loading
    ASSERT_TRUE(ads->checkingbanad);
    ads->show_smartbanner();  // a new screen asks again, and this time it fills
    rt.step(2);
    ASSERT_TRUE(fb_banner->is_baner_on);
    rt.log().clear();
    rt.advance(0.5);
  }
};

TEST_F(TopSlotTest, AnAdmobBannerThatLoadsBehindTheAudienceNetworkBannerStaysHidden) {
  start(Outcome::fill());
  EXPECT_TRUE(ads->checkisbanner);
  ASSERT_NE(banner(AdNetwork::AdMob), nullptr);
  EXPECT_FALSE(visible(AdNetwork::AdMob));
  EXPECT_TRUE(visible(AdNetwork::AudienceNetwork));
  EXPECT_TRUE(rt.log().contains("HandleAdLoaded event received."));
}

TEST_F(TopSlotTest, AnAdmobBannerThatFailsBehindTheAudienceNetworkBannerHandsNothingOver) {
  // Counted before the start, so the one request expected afterwards is the start-up preload; a
  // hand-over would add a "show banner" line to the log.
  const int irns_banner_requests = requests(AdNetwork::IronSource, AdKind::Banner);
  start(Outcome::fail("No fill"));
  EXPECT_FALSE(ads->checkisbanner);
  EXPECT_FALSE(ads->checkingbanad);
  EXPECT_EQ(requests(AdNetwork::IronSource, AdKind::Banner), irns_banner_requests + 1);  // only its own preload
  EXPECT_EQ(rt.log().count("sdk irns show banner"), 0);
  EXPECT_TRUE(visible(AdNetwork::AudienceNetwork));
  EXPECT_TRUE(rt.log().contains("HandleFailedToReceiveAd event received with message: No fill"));
}

TEST_F(AdscallerTest, OneBannerViewPerLoadAndANewOneAfterAFailure) {
  fill(AdNetwork::AdMob, false);
  AdsParts parts;
  parts.irns = false;
  make_ads(parts);
  const int before = requests(AdNetwork::AdMob, AdKind::Banner);
  ads->request_admob_smartbanner();
  ads->request_admob_smartbanner();  // in flight: no second view
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner), before + 1);
  // The failure arrives in this frame and clears both flags; a flag left on would block the next
  // request, which must go out at once.
  rt.step();
  EXPECT_FALSE(ads->checkisbanner);
  EXPECT_FALSE(ads->checkingbanad);
  ads->request_admob_smartbanner();
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner), before + 2);
  EXPECT_TRUE(rt.log().contains("sdk admob destroy banner admob-rec"));  // the failed view goes
}

// --- medium rectangle

TEST_F(AdscallerTest, TheRectangleLoadsHiddenAndShowsOnlyWhenAsked) {
  make_ads();
  ASSERT_TRUE(ads->checkisrectangle);
  ASSERT_NE(banner(AdNetwork::AdMob, "bottom-left"), nullptr);
  EXPECT_EQ(banner(AdNetwork::AdMob, "bottom-left")->style, "300x250");
  EXPECT_FALSE(visible(AdNetwork::AdMob, "bottom-left"));
  ads->request_admob_mediumrectangle();  // loaded: shows it, no new request
  EXPECT_TRUE(visible(AdNetwork::AdMob, "bottom-left"));
  ads->hide_admob_mediumrectangle();
  EXPECT_FALSE(visible(AdNetwork::AdMob, "bottom-left"));
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Banner), 1);
}

TEST_F(AdscallerTest, FlagsClearedAtCreationKeepAnswersThatArriveBeforeTheStart) {
  // With no latency the rectangle and the first interstitial answer in the very frames the
  // component starts in.
  ads_object = create_object("AdsCaller");
  ads = ads_object->add_component<Adscaller>();
  manager = ads_object->add_component<MainAdsManagerController>();
  // Stepped one frame at a time, because the rectangle's answer is in after the first and the
  // interstitial's after the second; a start that reset the flags after an answer would lose it.
  rt.step();
  EXPECT_TRUE(ads->checkisrectangle);
  rt.step();
  EXPECT_TRUE(ads->checkisinterstitial);
}

// --- AdMob interstitial

struct RetryCase {
  std::string name;
  std::vector<Outcome> script;
  int walks;  // walks over "admob" after the start-up loads settled
  int requests;
  // Failures since the last fill, so a fill sets it back to 0.
  int count;
  bool ready;
};

class AdmobRetryTest : public AdscallerTest, public ::testing::WithParamInterface<RetryCase> {};

// Only the first failure leads to a new request on its own. In TheControllersRequestFills,
// requests a and b fail during the start-up and the count reaches 2; the walk then finds admob not
// ready, a third request goes out, and its fill sets the count to 0.
TEST_P(AdmobRetryTest, OneAutomaticRetryAfterAFailure) {
  const RetryCase& c = GetParam();
  ad_exchange().script(AdNetwork::AdMob, "admob-inter", c.script);
  set_order(0, "admob");
  AdsParts parts;
  parts.stand_ins = {"startapp"};
  make_ads(parts);
  for (int i = 0; i < c.walks; ++i) {
    manager->show_AD_Inster_NOW(0);
    rt.advance(0.1);
  }
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Interstitial), c.requests);
  EXPECT_EQ(ads->count_intertitialAttempt, c.count);
  EXPECT_EQ(ads->checkisinterstitial, c.ready);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdmobRetryTest,
    ::testing::Values(
        RetryCase{"FillsAtOnce", {Outcome::fill()}, 0, 1, 0, true},
        RetryCase{"TheRetryFills", {Outcome::fail("No fill"), Outcome::fill()}, 0, 2, 0, true},
        RetryCase{
            "TwoFailuresWaitForTheController", {Outcome::fail("No fill"), Outcome::fail("No fill")}, 0, 2, 2, false},
        RetryCase{
            "TheControllersRequestFills", {Outcome::fail("a"), Outcome::fail("b"), Outcome::fill()}, 1, 3, 0, true},
        RetryCase{
            "AThirdFailureIsNotRetried", {Outcome::fail("a"), Outcome::fail("b"), Outcome::fail("c")}, 1, 3, 3, false}),
    [](const ::testing::TestParamInfo<RetryCase>& info) { return info.param.name; });

TEST_F(AdscallerTest, TheFailureLineCarriesTheMessage) {
  ad_exchange().script(AdNetwork::AdMob, "admob-inter", {Outcome::fail("No fill"), Outcome::fill()});
  ads_object = create_object("AdsCaller");
  ads = ads_object->add_component<Adscaller>();
  rt.advance(0.25);
  EXPECT_EQ(rt.log().count("HandleInterstitialFailedToLoad admob event received with message: No fill"), 1);
  EXPECT_EQ(rt.log().count("HandleInterstitialLoaded admob event received."), 1);
}

// A shown interstitial is used up: while its replacement loads, AdMob answers not ready, the
// replacement's request is kept, and the walk goes on to the next network.
TEST_F(AdscallerTest, AWalkDuringTheReplacementLoadMovesOnToTheNextNetwork) {
  set_order(0, "admob,fb");
  AdsParts parts;
  parts.stand_ins = {"fb", "startapp"};
  make_ads(parts);
  ASSERT_TRUE(ads->interstitial_ready());
  stand_in["fb"]->interstitial_is_ready = true;
  ad_exchange().script(AdNetwork::AdMob, "admob-inter", {Outcome::fill().after(5)});  // the replacement
  manager->show_AD_Inster_NOW(0);
  EXPECT_FALSE(ads->checkisinterstitial);  // cleared by the show itself
  ad_exchange().close_top();
  rt.step();  // opened (heard once the ad closed): the next one is asked for
  ASSERT_TRUE(rt.log().contains("HandleInterstitialOpened admob event received"));
  EXPECT_FALSE(ads->interstitial_ready());
  const int asked = requests(AdNetwork::AdMob, AdKind::Interstitial);

  rt.log().clear();
  manager->show_AD_Inster_NOW(0);
  EXPECT_EQ(journal(), Journal{"show fb"});  // AdMob is passed over; its request stays
  EXPECT_EQ(rt.log().count("admob interstitial still loading, request kept"), 1);
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Interstitial), asked);
  EXPECT_FALSE(rt.log().contains("sdk admob destroy interstitial admob-inter"));
  ad_exchange().close_top();

  rt.advance(5.5);  // the kept request fills
  EXPECT_TRUE(ads->interstitial_ready());
  rt.log().clear();
  manager->show_AD_Inster_NOW(0);
  EXPECT_EQ(journal(), Journal{"show admob"});
}

// AdMob slower than the gap between moments: the request made at the first walk is kept by
// the second and shows at the third (asked again each time, it never filled).
TEST_F(AdscallerTest, TwoWalksWithinOneLatencyMakeOneRequestAndTheThirdShows) {
  net(AdNetwork::AdMob).latency = 61;
  set_order(0, "admob");
  AdsParts parts;
  parts.stand_ins = {};
  make_ads(parts);  // start: the first request, under way
  ASSERT_EQ(requests(AdNetwork::AdMob, AdKind::Interstitial), 1);
  manager->show_AD_Inster_NOW(0);
  rt.advance(60);
  manager->show_AD_Inster_NOW(0);
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::Interstitial), 1);
  EXPECT_EQ(rt.log().count("admob interstitial still loading, request kept"), 2);
  EXPECT_TRUE(ad_exchange().screen().empty());
  rt.advance(60);
  manager->show_AD_Inster_NOW(0);
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].network, AdNetwork::AdMob);
}

// The rewarded video follows the same two rules on the network's shared object.
TEST_F(AdscallerTest, AShownVideoIsUsedUpAndAVideoRequestUnderWayIsKept) {
  net(AdNetwork::AdMob).latency = 2;
  AdsParts parts;
  parts.stand_ins = {};
  make_ads(parts);
  ads->load_video();
  ads->load_video();
  EXPECT_EQ(requests(AdNetwork::AdMob, AdKind::RewardedVideo), 1);
  EXPECT_EQ(rt.log().count("admob video still loading, request kept"), 1);
  rt.advance(2.5);
  ASSERT_TRUE(ads->video_ready());
  ads->show_video();
  EXPECT_FALSE(ads->video_ready());
  EXPECT_EQ(ad_exchange().screen().size(), 1u);
}

// Three answers in turn: the start-up request would fill after 0.5 s, the one replacing it fails
// after 0.6 s, and the automatic retry stays open for 5 s. So no fill may be reported within the
// test, and the count ends at 1.
TEST_F(AdscallerTest, AReplacedInterstitialNeverSetsTheReadinessOfItsReplacement) {
  // The start-up request fills late; a newer request replaces it and fails first.
  ad_exchange().script(AdNetwork::AdMob, "admob-inter",
                       {Outcome::fill().after(0.5), Outcome::fail("No fill").after(0.6), Outcome::fill().after(5)});
  AdsParts parts;
  parts.stand_ins = {};
  make_ads(parts);
  ads->RequestInterstitial();
  EXPECT_TRUE(rt.log().contains("sdk admob destroy interstitial admob-inter"));
  rt.advance(0.5);  // the replaced one's fill was due
  EXPECT_FALSE(ads->checkisinterstitial);
  EXPECT_FALSE(rt.log().contains("HandleInterstitialLoaded admob event received."));
  rt.advance(0.5);
  EXPECT_FALSE(ads->checkisinterstitial);
  EXPECT_EQ(ads->count_intertitialAttempt, 1);
}

TEST_F(AdscallerTest, AReplacedInterstitialOnScreenIsKeptUntilItCloses) {
  AdsParts parts;
  parts.stand_ins = {};
  make_ads(parts);
  ASSERT_TRUE(ads->checkisinterstitial);
  ads->show_AdmobInsterstitial();
  rt.step();  // opened: replaced by the next request while on screen
  // Opening triggers the next request, which destroys the interstitial it replaces when that one
  // is off screen; one on screen is spared so that its close event can still arrive.
  EXPECT_FALSE(rt.log().contains("sdk admob destroy interstitial admob-inter"));
  ad_exchange().close_top();
  rt.step();
  EXPECT_EQ(rt.log().count("HandleInterstitialClosed admob event received"), 1);
  // The replacement, loaded meanwhile, is replaced in turn when off screen: destroyed.
  ads->RequestInterstitial();
  EXPECT_EQ(rt.log().count("sdk admob destroy interstitial admob-inter"), 1);
}

// --- AdMob rewarded video

TEST_F(AdscallerTest, OneRewardedEventGivesOneRewardWhateverTheNumberOfRequests) {
  AdsParts parts;
  parts.stand_ins = {};
  make_ads(parts);
  int rewards = 0;
  MainAdsManagerController::videocomplete->subscribe([&](const void*, const RewardEventArgs&) { ++rewards; });
  ads->RequestVideo();
  ads->RequestVideo();
  ads->RequestVideo();
  rt.step();
  ASSERT_TRUE(ads->checkisvideo);
  ads->show_AdmobVideo();
  ad_exchange().close_top(true);
  rt.step();  // opened, rewarded and closed, heard once the video closed; one more request
  ASSERT_TRUE(rt.log().contains("HandleVideoOpened admob event received"));
  rt.step();
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rt.log().count("Manager Controller Give Reward."), 1);
  EXPECT_EQ(rt.log().count("HandleVideoClosed admob event received"), 1);
  EXPECT_TRUE(ads->checkisvideo);  // the opening's request filled

  ad_exchange().script(AdNetwork::AdMob, "admob-video", {Outcome::fail("No fill")});
  ads->RequestVideo();
  rt.step();
  EXPECT_FALSE(ads->checkisvideo);
  EXPECT_TRUE(rt.log().contains("HandleVideoFailedToLoad admob event received with message: No fill"));
}

TEST_F(AdscallerTest, NothingReachesADestroyedAdscaller) {
  // Keeps the answers open past the destruction, so they come due when the component is gone.
  net(AdNetwork::AdMob).latency = 0.5;
  AdsParts parts;
  parts.stand_ins = {};
  parts.applovin = false;
  parts.irns = false;
  make_ads(parts);
  ads->RequestVideo();
  ads->request_admob_smartbanner();
  destroy(ads_object);
  rt.step();
  ASSERT_FALSE(ads);
  // The shared video outlives the component; a handler left on it would later run on a destroyed
  // object.
  EXPECT_EQ(admob::RewardedVideo::shared()->on_loaded.subscriber_count(), 0u);  // it left the shared video
  rt.advance(1.0);  // the interstitial, rectangle, banner and video answers come due
  for (const char* line : {"HandleInterstitialLoaded admob event received.", "HandleAdLoaded event received.",
                           "HandleVideoLoaded admob event received."}) {
    EXPECT_FALSE(rt.log().contains(line)) << line;
  }
  EXPECT_FALSE(AdPlacements::instance.get());
}

}  // namespace
}  // namespace fps::testing
