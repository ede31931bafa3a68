#include "mediation/main_ads_manager_controller.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mediation/adscaller.h"
#include "mediation/placement_watch.h"
#include "mediation/reward_event.h"
#include "tests/mediation/mediation_fixture.h"

namespace fps::testing {
namespace {

using Journal = std::vector<std::string>;

// Networks with a real adapter on a simulated SDK: ready means their first load filled.
const std::set<std::string> kRealNetworks = {"admob", "applovin", "irns"};

// The cases fill this struct by position, so a new field belongs at the end; one put in the middle
// would shift the values of every case.
struct WalkCase {
  std::string name;
  std::string order;            // the order list of number 0
  std::set<std::string> ready;  // networks with an interstitial ready
  bool parsed = false;          // the configuration is parsed
  bool house = false;           // a house image is cached
  // A network left out here has no adapter at all, which the journal reports as "missing" instead
  // of "load".
  std::set<std::string> stand_ins = {"fb", "unityad", "adcolony", "startapp", "cb"};
  Journal journal;  // loads and shows, in order
  int house_opened = 0;
  // Expected values after the walk. Both stay 0 when the walk ends at a keyword, because only the
  // fallback after an exhausted list moves them.
  int count_Adnetwork = 0;
  int count_attempts = 0;
};

// MediationTest derives from plain Test, so the parameter comes in through WithParamInterface.
// GoogleTest builds a new fixture for each case, and no counter or log line carries over.
class InterstitialWalkTest : public MediationTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(InterstitialWalkTest, ShowsTheFirstReadyNetworkAndAsksTheOthersToLoad) {
  const WalkCase& c = GetParam();
  // The fill rates must be set before make_ads, which starts the adapters' first requests and lets
  // them settle. A rate set afterwards would not change what those first loads brought.
  fill(AdNetwork::AdMob, c.ready.count("admob") > 0);
  fill(AdNetwork::AppLovin, c.ready.count("applovin") > 0);
  fill(AdNetwork::IronSource, c.ready.count("irns") > 0);
  set_configuration(c.parsed, c.house);
  set_order(0, c.order);
  AdsParts parts;
  parts.stand_ins = c.stand_ins;
  make_ads(parts);
  for (const auto& [keyword, adapter] : stand_in) adapter->interstitial_is_ready = c.ready.count(keyword) > 0;

  manager->show_AD_Inster_NOW(0);
  // The house card's scene is created in this step, so house_ads_opened would still miss it
  // before.
  rt.step();

  EXPECT_EQ(journal(), c.journal);
  EXPECT_EQ(house_ads_opened(), c.house_opened);
  EXPECT_EQ(manager->count_Adnetwork, c.count_Adnetwork);
  EXPECT_EQ(manager->count_attempts, c.count_attempts);
  // A real network that showed is on the simulated screen.
  for (const auto& keyword : kRealNetworks) {
    if (std::find(c.journal.begin(), c.journal.end(), "show " + keyword) == c.journal.end()) continue;
    ASSERT_FALSE(ad_exchange().screen().empty());
    // The back of the screen list is the ad on top, and its network must be the one the journal
    // says was shown.
    EXPECT_EQ(network_key(ad_exchange().screen().back().network), keyword);
  }
}

// irns stands next to last, so a walk that stops there has passed seven keywords and leaves cb
// unasked.
const std::string kAllNine = "admob,fb,unityad,adcolony,applovin,startapp,myinster,irns,cb";

// In "fb,null,cb" Chartboost is ready but never reached: fb is asked to load, null ends the list,
// and the fallback asks StartApp once, leaving the counters at 2 and 0. In the case with all nine
// keywords unityad leaves no journal line because its load does nothing, and myinster is passed
// over since no house image is cached. With "fb,cb,startapp" and no adapters, "missing startapp"
// appears twice, once for the keyword and once for the fallback. The case names become test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterstitialWalkTest,
    ::testing::Values(WalkCase{"AdmobNotReadyThenFbReady",
                               "admob,fb",
                               {"fb"},
                               false,
                               false,
                               {"fb", "startapp"},
                               {"load admob", "show fb"}},
                      WalkCase{"TheFirstReadyNetworkEndsTheWalk",
                               "fb,admob,cb",
                               {"fb", "admob"},
                               false,
                               false,
                               {"fb", "startapp", "cb"},
                               {"show fb"}},
                      // The opening handler's request for the next one waits for the ad to close.
                      WalkCase{"AdmobReadyShows", "admob", {"admob"}, false, false, {"startapp"}, {"show admob"}},
                      WalkCase{"ApplovinReadyShows",
                               "fb,applovin",
                               {"applovin"},
                               false,
                               false,
                               {"fb", "startapp"},
                               {"load fb", "show applovin"}},
                      WalkCase{"AMisspeltKeywordIsSkippedWithoutARequest",
                               "admb,fb",
                               {"fb"},
                               false,
                               false,
                               {"fb", "startapp"},
                               {"show fb"}},
                      WalkCase{"NullEndsTheWalkBeforeChartboost",
                               "fb,null,cb",
                               {"cb"},
                               false,
                               false,
                               {"fb", "startapp", "cb"},
                               {"load fb", "load startapp"},
                               0,
                               2,
                               0},
                      WalkCase{"AnEmptyListGoesStraightToTheHouseAd", "", {}, true, true, {"startapp"}, {}, 1, 1, 0},
                      WalkCase{"UnityHasNoLoadAndTheHouseKeywordShowsTheCard",
                               "unityad,adcolony,applovin,irns,cb,startapp,myinster",
                               {},
                               true,
                               true,
                               {"unityad", "adcolony", "cb", "startapp"},
                               {"load adcolony", "load applovin", "load irns", "load cb", "load startapp"},
                               1,
                               0,
                               0},
                      WalkCase{
                          "AllNineKeywordsUpToIronSource",
                          kAllNine,
                          {"irns"},
                          true,
                          false,
                          {"fb", "unityad", "adcolony", "startapp", "cb"},
                          {"load admob", "load fb", "load adcolony", "load applovin", "load startapp", "show irns"}},
                      // Asked twice: the second finds the first one's request under way and keeps it.
                      WalkCase{"ANetworkListedTwiceIsAskedTwice",
                               "admob,admob",
                               {},
                               true,
                               false,
                               {"startapp"},
                               {"load admob", "load startapp", "load startapp"},
                               0,
                               2,
                               0},
                      WalkCase{"MissingAdaptersAnswerNotReadyAndRequestNothing",
                               "fb,cb,startapp",
                               {},
                               false,
                               false,
                               {},
                               {"missing fb", "missing cb", "missing startapp", "missing startapp"},
                               0,
                               2,
                               0},
                      WalkCase{"AMissingStartAppStillCountsItsAttempts",
                               "",
                               {},
                               true,
                               false,
                               {},
                               {"missing startapp", "missing startapp"},
                               0,
                               2,
                               0}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

// --- the fallback rotation across several exhausted walks

struct RotationStep {
  bool startapp_ready;
  bool close_house_before;  // the player closed the house card before this walk
  Journal journal;
  // Counted from the start of the case, unlike the journal, which covers one walk only.
  int house_opened_total;
  // Ends at 1 when the fallback stopped at the house step and at 2 when it stopped at StartApp;
  // the next walk goes on from this value.
  int count_Adnetwork;
  int count_attempts;
};

struct RotationCase {
  std::string name;
  bool parsed;
  bool house;
  // All steps run against one manager, so their order matters: each starts from the counters and
  // the card the one before left.
  std::vector<RotationStep> steps;
};

class FallbackRotationTest : public MediationTest, public ::testing::WithParamInterface<RotationCase> {};

// The order list is empty, so each walk that starts goes straight to the fallback, and the journal
// holds nothing but StartApp's lines.
TEST_P(FallbackRotationTest, AlternatesBetweenTheHouseAdAndStartAppWithinTheLimit) {
  const RotationCase& c = GetParam();
  set_configuration(c.parsed, c.house);
  set_order(0, "");
  AdsParts parts;
  parts.stand_ins = {"startapp"};
  make_ads(parts);
  int walk = 0;
  for (const auto& step : c.steps) {
    SCOPED_TRACE("walk " + std::to_string(++walk));
    if (step.close_house_before) {
      close_house_ad();
      // The card has to be gone before the walk, or the walk would find an ad on screen and not
      // start.
      rt.step();
    }
    stand_in["startapp"]->interstitial_is_ready = step.startapp_ready;
    // Clearing here limits the journal to the coming walk.
    rt.log().clear();
    manager->show_AD_Inster_NOW(0);
    rt.step();
    EXPECT_EQ(journal(), step.journal);
    EXPECT_EQ(house_ads_opened(), step.house_opened_total);
    EXPECT_EQ(manager->count_Adnetwork, step.count_Adnetwork);
    EXPECT_EQ(manager->count_attempts, step.count_attempts);
  }
  // Every StartApp request renews StartApp's own retries.
  if (stand_in["startapp"]->count_InterestAttempt != -1) {
    EXPECT_EQ(stand_in["startapp"]->count_InterestAttempt, 0);
  }
}

// Take the case where StartApp is ready on the second walk. Walk one opens the card (total 1,
// counters 1 and 0). Walk two closes it first and shows StartApp (total still 1, counters 2 and
// 0). Walk three is back at the house step and opens the card again (total 2, counters 1 and 0).
// When StartApp is not ready at its turn, the same walk moves on to the card and ends with one
// attempt counted.
INSTANTIATE_TEST_SUITE_P(
    Cases, FallbackRotationTest,
    ::testing::Values(
        RotationCase{"ParsedWithoutHouseAdStartAppNeverReady",
                     true,
                     false,
                     {{false, false, {"load startapp", "load startapp"}, 0, 2, 0},
                      {false, false, {"load startapp", "load startapp"}, 0, 2, 0}}},
        RotationCase{"ParsedWithHouseAdAlternates",
                     true,
                     true,
                     {{false, false, {}, 1, 1, 0},
                      // The card is still up: no ad over an ad, the walk does not start.
                      {false, false, {}, 1, 1, 0},
                      // Closed: StartApp's turn finds nothing, then the card opens again.
                      {false, true, {"load startapp"}, 2, 1, 1}}},
        RotationCase{
            "ParsedStartAppReadyShowsThenTheHouseAdComesNext",
            true,
            true,
            {{false, false, {}, 1, 1, 0}, {true, true, {"show startapp"}, 1, 2, 0}, {false, false, {}, 2, 1, 0}}},
        RotationCase{"OfflineOneStartAppRequestPerWalk",
                     false,
                     false,
                     {{false, false, {"load startapp"}, 0, 2, 0}, {false, false, {"load startapp"}, 0, 2, 0}}},
        // Offline, after StartApp has shown, the next walk reaches the limit at the house step
        // and shows nothing; the one after asks StartApp again.
        RotationCase{"OfflineTheWalkAfterStartAppShowedShowsNothing",
                     false,
                     false,
                     {{true, false, {"show startapp"}, 0, 2, 1},
                      {true, false, {}, 0, 1, 0},
                      {true, false, {"show startapp"}, 0, 2, 0}}}),
    [](const ::testing::TestParamInfo<RotationCase>& info) { return info.param.name; });

TEST_F(MediationTest, TheHouseAdTakesTheBannersDownAndIsNeverLoadedTwice) {
  set_configuration(true, true);
  set_order(0, "myinster");
  set_order(1, "myinster,fb");
  AdsParts parts;
  parts.fb_banner = true;
  parts.stand_ins = {"fb", "startapp"};
  // Set before make_ads, which advances 0.25 seconds: the banner arrives at about 0.1 and is up
  // when the test begins.
  net(AdNetwork::AudienceNetwork).latency = 0.1;  // the banner arrives after the adapter started
  make_ads(parts);
  ASSERT_TRUE(fb_banner->is_baner_on);

  // Two walks in one frame: the second finds the card on its way and does not start (no ad
  // over an ad).
  manager->show_AD_Inster_NOW(0);
  manager->show_AD_Inster_NOW(1);
  // Checked before the step: the banner goes down as soon as the card is requested, not when its
  // scene opens.
  EXPECT_FALSE(fb_banner->is_baner_on);
  rt.step();
  EXPECT_EQ(house_ads_opened(), 1);
  EXPECT_TRUE(is_scene_loaded(MainAdsManagerController::kHouseAdScene));
  // The second list also names fb, yet fb is not even asked, because a walk that finds an ad on
  // screen stops before its first keyword.
  EXPECT_EQ(journal(), Journal{});
  EXPECT_EQ(rt.log().count("Mediation: an ad is on screen, nothing shown"), 1);
  rt.log().clear();
  manager->show_AD_Inster_NOW(0);  // still up
  rt.step();
  EXPECT_EQ(house_ads_opened(), 1);
  EXPECT_EQ(journal(), Journal{});
  EXPECT_EQ(rt.log().count("Mediation: an ad is on screen, nothing shown"), 1);

  close_house_ad();
  rt.step();
  manager->show_AD_Inster_NOW(0);
  rt.step();
  EXPECT_EQ(house_ads_opened(), 2);
}

// --- no ad over an ad

TEST_F(MediationTest, TwoMomentsInOneFramePutOneAdOnScreenAndTheSecondIsBusy) {
  // admob stands only in list 0. fb is made ready below, so nothing but the busy screen can hold
  // it back at the second moment.
  set_order(0, "admob,fb");
  set_order(1, "fb");
  AdsParts parts;
  parts.stand_ins = {"fb", "startapp"};
  make_ads(parts);
  ASSERT_TRUE(ads->checkisinterstitial);
  stand_in["fb"]->interstitial_is_ready = true;
  std::vector<MomentCall> calls;
  // The event is raised for refused moments as well, so three moments give three calls although
  // one ad is shown.
  PlacementWatch::moment_called->subscribe([&](const MomentCall& call) { calls.push_back(call); });

  // The level page opens and a level is chosen in the same frame; then, still in it, the menu
  // offers its video.
  ads->on_levelselection();
  ads->on_fail_sucess_commercial_AD();
  manager->show_AD_Video();
  // No step has run since the first moment, so all three are judged within a single frame.
  EXPECT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(journal(), Journal{"show admob"});  // nothing else asked or shown
  EXPECT_EQ(rt.log().count("Mediation: an ad is on screen, nothing shown"), 2);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].shown, "admob");
  EXPECT_EQ(calls[1].shown, kShownBusy);
  EXPECT_EQ(calls[2].shown, kShownBusy);

  // Once it closed, the next moment walks again.
  ad_exchange().close_top();
  rt.step();
  // The AdMob adapter requests its next ad once the shown one closes; clearing the log keeps that
  // load out of the journal checked below.
  rt.log().clear();
  ads->on_fail_sucess_commercial_AD();
  EXPECT_EQ(journal(), Journal{"show fb"});
  EXPECT_EQ(calls.back().shown, "fb");
}

TEST_F(MediationTest, WithoutAConfigurationTheHouseAdIsNeverAvailable) {
  struct Case {
    bool parsed, iterate, firstload, available;
  };
  // Either image flag is enough once the configuration is parsed. Parsed without an image, or an
  // image without a parsed configuration, gives no card.
  const std::vector<Case> cases = {
      {true, false, true, true}, {true, true, false, true}, {true, false, false, false}, {false, true, true, false}};
  make_ads();
  for (const auto& c : cases) {
    store->is_ParsingDone = c.parsed;
    store->fullinters_iterate = c.iterate;
    store->fullinters_firstload = c.firstload;
    // The call does more than answer: when the card is available it also opens it, which is why
    // the total below is 2, one for each available case.
    EXPECT_EQ(manager->show_My_Inster(), c.available);
    rt.step();
    // Closing between cases keeps a card opened by one from being on screen in the next.
    close_house_ad();
    rt.step();
  }
  EXPECT_EQ(house_ads_opened(), 2);
}

TEST_F(MediationTest, TheLookupReadsTheOrderTable) {
  make_ads();
  EXPECT_EQ(manager->get_NetworkName(0, 0), "null");  // nothing applied yet
  set_order(2, "fb,unity,adcolony");
  EXPECT_EQ(manager->get_NetworkName(2, 0), "fb");
  // The lookup returns the text as listed, without checking it; "unity" is no keyword, and only
  // the walk passes over it.
  EXPECT_EQ(manager->get_NetworkName(2, 1), "unity");
  // The list has entries 0 to 2, so index 3 is past its end and reads as "null", the same word
  // that ends a walk.
  EXPECT_EQ(manager->get_NetworkName(2, 3), "null");
}

TEST_F(MediationTest, TheOrderListsComeFromADocument) {
  // An account document sets all four lists; "unity" is not a keyword and is passed over.
  ASSERT_TRUE(
      store->load_document("<Config><ADDIDs Inster_StartAdOrder=\"cb,fb\" Inster_GPAdOrder=\"unity,fb\" /></Config>")
          .ok());
  // The type has to be in place before apply_document, since it decides which lists the document
  // fills.
  store->type_xml = XMLType::Acount;
  store->apply_document();
  make_ads();
  stand_in["fb"]->interstitial_is_ready = true;
  manager->show_AD_Inster_NOW(0);
  manager->show_AD_Inster_NOW(1);
  EXPECT_EQ(journal(), (Journal{"load cb", "show fb", "show fb"}));
}

// --- the rewarded-video walk

struct VideoCase {
  std::string name;
  std::string order;
  std::set<std::string> ready;
  Journal journal;
};

class VideoWalkTest : public MediationTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoWalkTest, WalksOrderThreeAndEndsWithAStartAppLoad) {
  const VideoCase& c = GetParam();
  fill(AdNetwork::AdMob, false);
  fill(AdNetwork::AppLovin, false);
  fill(AdNetwork::IronSource, false);
  // A parsed configuration and a cached image would let the house card open, so the zero count
  // below shows that the video walk does not use it.
  set_configuration(true, true);
  set_order(3, c.order);
  make_ads();
  for (const auto& [keyword, adapter] : stand_in) adapter->video_is_ready = c.ready.count(keyword) > 0;
  // Read after make_ads, so the later check compares against the value the manager really started
  // from.
  const int attempts_before = manager->count_attempts;

  manager->show_AD_Video();
  rt.step();
  EXPECT_EQ(journal(), c.journal);
  EXPECT_EQ(house_ads_opened(), 0);  // no house ad and no counters take part
  EXPECT_EQ(manager->count_Adnetwork, 0);
  EXPECT_EQ(manager->count_attempts, attempts_before);
}

// With none ready, unityad is tried but its load does nothing, so five loads appear before the
// closing StartApp request. With AdColony ready, admob is asked, AdColony shows, and neither cb
// nor StartApp is asked. In "fb,startapp,myinster" no keyword serves video, so the single StartApp
// load is the closing one, not an answer to the keyword.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoWalkTest,
    ::testing::Values(VideoCase{"NoneReady",
                                "unityad,admob,adcolony,applovin,irns,cb",
                                {},
                                {"load admob", "load adcolony", "load applovin", "load irns", "load cb",
                                 "load startapp"}},
                      VideoCase{"AdColonyReady", "admob,adcolony,cb", {"adcolony"}, {"load admob", "show adcolony"}},
                      VideoCase{"KeywordsWithoutVideoRequestNothing", "fb,startapp,myinster", {}, {"load startapp"}},
                      VideoCase{"AnEmptyListOnlyAsksStartApp", "", {}, {"load startapp"}}),
    [](const ::testing::TestParamInfo<VideoCase>& info) { return info.param.name; });

// --- the reward

TEST_F(MediationTest, GiveRewardLogsAndRaisesTheEventOncePerCall) {
  make_ads();
  manager->give_Reward();  // no subscribers: only the line
  EXPECT_EQ(rt.log().count("Manager Controller Give Reward."), 1);

  int heard = 0;
  // Starts as a non-null address, so the null seen later must have come from the event itself.
  const void* sender_seen = &heard;
  MainAdsManagerController::videocomplete->subscribe([&](const void* sender, const RewardEventArgs&) {
    ++heard;
    sender_seen = sender;
  });
  manager->give_Reward();
  manager->give_Reward();
  EXPECT_EQ(heard, 2);
  EXPECT_EQ(sender_seen, nullptr);
  // The next reward call still runs, but the count stays at 2 because no handler is left.
  MainAdsManagerController::removeall_rewardevent();
  manager->give_Reward();
  EXPECT_EQ(heard, 2);
}

TEST_F(MediationTest, TheRewardEventStartsEmptyInEveryProcess) {
  MainAdsManagerController::videocomplete->subscribe([](const void*, const RewardEventArgs&) {});
  EXPECT_EQ(MainAdsManagerController::videocomplete->subscriber_count(), 1u);
  // Creating a second runtime stands for a new process: it resets the process-wide event, and the
  // subscriber count falls from 1 to 0.
  TestRuntime next;
  EXPECT_EQ(MainAdsManagerController::videocomplete->subscriber_count(), 0u);
}

}  // namespace
}  // namespace fps::testing
