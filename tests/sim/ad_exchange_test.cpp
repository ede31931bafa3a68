#include "sim/ads/ad_exchange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/time.h"
#include "sim/testing.h"

namespace fps {
namespace {

using Outcome = SimAdExchange::Outcome;

// Writes down every event with the frame it arrived in.
class RecordingSink : public AdEventSink {
 public:
  void ad_loaded(AdId ad) override {
    // Only the newest id is kept. A sink shared by several requests can therefore show just the ad
    // that was delivered last.
    last_ad = ad;
    note("loaded");
  }
  void ad_failed(const std::string& error) override { note("failed: " + error); }
  void ad_displayed() override { note("displayed"); }
  void ad_clicked() override { note("clicked"); }
  void ad_closed(bool watched_to_end) override { note(watched_to_end ? "closed watched" : "closed skipped"); }
  // The id is compared so that an expiry reported for some other ad gets a different text and
  // fails the test.
  void ad_expired(AdId ad) override { note(ad == last_ad ? "expired" : "expired (another ad)"); }
  void ad_show_failed(const std::string& error) override { note("show failed: " + error); }

  std::vector<std::string> events;
  std::vector<long> frames;
  // Filled ads have ids other than 0, so 0 means that nothing has loaded yet.
  AdId last_ad = 0;

 private:
  // Text and frame number are added in pairs, so the same index in both lists belongs to one
  // event.
  void note(std::string event) {
    events.push_back(std::move(event));
    frames.push_back(frame_count());
  }
};

// Outcomes of `count` requests of one network: 'F' filled, '-' failed.
std::string fill_pattern(SimAdExchange& ex, AdNetwork network, int count, TestRuntime& rt) {
  auto sink = std::make_shared<RecordingSink>();
  for (int i = 0; i < count; ++i) ex.request(network, "placement", AdKind::Interstitial, sink);
  // One step delivers every outcome only if the caller has set the network's latency to 0. With a
  // longer latency the pattern would come out short.
  rt.step();
  std::string pattern;
  // Outcomes of equal latency arrive in the order of their requests, so "loaded", "failed: No
  // fill", "loaded" becomes "F-F".
  for (const auto& event : sink->events) pattern += event == "loaded" ? 'F' : '-';
  return pattern;
}

TEST(AdExchangeTest, NetworkKeysAreTheKeywordsOfTheOrderTable) {
  const std::vector<std::pair<AdNetwork, std::string>> table = {
      {AdNetwork::AudienceNetwork, "fb"}, {AdNetwork::StartApp, "startapp"}, {AdNetwork::AdMob, "admob"},
      {AdNetwork::UnityAds, "unityad"},   {AdNetwork::AdColony, "adcolony"}, {AdNetwork::AppLovin, "applovin"},
      {AdNetwork::IronSource, "irns"},    {AdNetwork::Chartboost, "cb"},
  };
  ASSERT_EQ(static_cast<int>(table.size()), kAdNetworkCount);
  for (const auto& [network, key] : table) {
    EXPECT_EQ(network_key(network), key);
    EXPECT_EQ(network_of_key(key), network) << key;
  }
  // The house card has a keyword but is no ad network; other texts select nothing.
  for (const char* other : {"myinster", "unity", "FB", " fb", ""}) EXPECT_FALSE(network_of_key(other)) << other;
}

// Rates of 1.0 and 0.0 leave nothing to chance, so the expected event can be given as exact text.
struct FillCase {
  double fill_rate;
  std::string no_fill_error;
  std::string expected;
};

TEST(AdExchangeTest, FillsOrFailsWithTheNetworksErrorText) {
  const std::vector<FillCase> cases = {
      {1.0, "No fill", "loaded"},
      {0.0, "No fill", "failed: No fill"},
      {0.0, "Code 1001: no inventory", "failed: Code 1001: no inventory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Each case gets a new runtime and with it a new exchange, so the settings of one case cannot
    // reach the next.
    TestRuntime rt;
    SimAdExchange& ex = ad_exchange();
    // network_settings returns a reference into the exchange, so assigning to a field takes effect
    // for later requests.
    ex.network_settings(AdNetwork::AdMob).fill_rate = c.fill_rate;
    ex.network_settings(AdNetwork::AdMob).no_fill_error = c.no_fill_error;
    ex.network_settings(AdNetwork::AdMob).latency = 0;
    auto sink = std::make_shared<RecordingSink>();
    ex.request(AdNetwork::AdMob, "unit-1", AdKind::Interstitial, sink);
    rt.step();
    EXPECT_EQ(sink->events, std::vector<std::string>{c.expected});
    // After a failure last_ad is still 0, so this also checks that 0 is not taken for a valid ad.
    EXPECT_EQ(ex.is_valid(sink->last_ad), c.expected == "loaded");
  }
}

TEST(AdExchangeTest, LatencyRunsOnTheRealClockWhateverTheTimeScale) {
  for (float scale : {1.0f, 0.0f, 0.25f, 4.0f}) {
    SCOPED_TRACE(scale);
    TestRuntime rt;
    // A scale of 0 is a paused game. If latency ran on game time, that case would never be
    // answered, and the one at 4.0 would be answered too early.
    set_time_scale(scale);
    SimAdExchange& ex = ad_exchange();
    ex.network_settings(AdNetwork::AudienceNetwork).latency = 1.0;
    auto sink = std::make_shared<RecordingSink>();
    ex.request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, sink);
    rt.step(3, 0.25);  // 0.75 s of real time
    EXPECT_TRUE(sink->events.empty());
    // An outcome is due as soon as the clock reaches its latency, not only after passing it. Four
    // steps of 0.25 add up to exactly 1.0 in binary floating point, so rounding plays no part.
    rt.step(1, 0.25);  // 1.0 s
    EXPECT_EQ(sink->events, std::vector<std::string>{"loaded"});
  }
}

TEST(AdExchangeTest, OneLongFrameCountsInFullEvenBeyondTheMaximumStep) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::StartApp).latency = 2.0;
  auto sink = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::StartApp, "p", AdKind::Interstitial, sink);
  // The request falls due at 2.0 s inside a single frame of 2.5 s. Adding up the clamped game step
  // would leave it waiting.
  rt.step(1, 2.5);  // clamped for game time, not for the real clock
  EXPECT_EQ(sink->events, std::vector<std::string>{"loaded"});
}

TEST(AdExchangeTest, AFormatWithALatencyOfItsOwnKeepsItTheOthersTakeTheNetworks) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  NetworkSettings& settings = ex.network_settings(AdNetwork::UnityAds);
  settings.latency = 0.5;
  settings.format_latency[static_cast<std::size_t>(format_index(AdFormat::RewardedVideo))] = 2.0;
  auto video = std::make_shared<RecordingSink>();
  auto interstitial = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::UnityAds, "p", AdKind::RewardedVideo, video);
  ex.request(AdNetwork::UnityAds, "p", AdKind::Interstitial, interstitial);
  rt.step(4, 0.25);  // 1.0 s
  EXPECT_TRUE(video->events.empty());
  EXPECT_EQ(interstitial->events, std::vector<std::string>{"loaded"});
  rt.step(4, 0.25);  // 2.0 s
  EXPECT_EQ(video->events, std::vector<std::string>{"loaded"});
}

TEST(AdExchangeTest, OutcomesWithDifferentLatenciesArriveInTheOrderTheyComeDue) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.script(AdNetwork::AdColony, {Outcome::fail("slow").after(1.0), Outcome::fail("fast").after(0.25),
                                  Outcome::fail("same frame as slow").after(1.0)});
  auto sink = std::make_shared<RecordingSink>();
  for (int i = 0; i < 3; ++i) ex.request(AdNetwork::AdColony, "zone", AdKind::Interstitial, sink);
  rt.step(4, 0.25);
  EXPECT_EQ(sink->events, (std::vector<std::string>{"failed: fast", "failed: slow", "failed: same frame as slow"}));
  EXPECT_EQ(sink->frames, (std::vector<long>{1, 4, 4}));

  // Both due within one long frame: still the earlier one first.
  ex.script(AdNetwork::AdColony, {Outcome::fail("half").after(0.5), Outcome::fail("quarter").after(0.25)});
  sink->events.clear();
  ex.request(AdNetwork::AdColony, "zone", AdKind::Interstitial, sink);
  ex.request(AdNetwork::AdColony, "zone", AdKind::Interstitial, sink);
  rt.step(1, 1.0);
  EXPECT_EQ(sink->events, (std::vector<std::string>{"failed: quarter", "failed: half"}));
}

// Asks again from inside its own failure, as the adapters' fallbacks do.
class RetryingSink : public RecordingSink {
 public:
  void ad_failed(const std::string& error) override {
    RecordingSink::ad_failed(error);
    // This adds a request while the exchange is in the middle of delivering an event, so delivery
    // has to cope with its queue growing. The new request waits for the next frame, or a network
    // that keeps failing would loop within one frame.
    ad_exchange().request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, self);
  }
  // Weak, because a sink that owned itself would never be freed.
  std::weak_ptr<RetryingSink> self;
};

// Requests from a component's frame callback, like an adapter does.
class Requester : public Component {
 public:
  std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
  // 0 stands for "not asked yet". That works because the frame count is at least 1 inside a frame
  // callback.
  long asked_in = 0;

 protected:
  void on_frame() override {
    if (asked_in != 0) return;
    asked_in = frame_count();
    ad_exchange().request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, sink);
  }
};

TEST(AdExchangeTest, EventsArriveInALaterFrameEvenWithNoLatency) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AudienceNetwork).latency = 0;

  // Asked between frames: nothing happens inside the call, it comes with the next frame.
  auto direct = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, direct);
  EXPECT_TRUE(direct->events.empty());
  rt.step();
  EXPECT_EQ(direct->frames, std::vector<long>{1});

  // Asked inside a frame: the answer comes with the frame after.
  auto requester = create_object("adapter")->add_component<Requester>();
  rt.step(3);
  ASSERT_NE(requester->asked_in, 0);
  // Asked in frame n, answered in frame n + 1, even at zero latency. An adapter can thus finish
  // its own bookkeeping before its sink is called.
  EXPECT_EQ(requester->sink->frames, std::vector<long>{requester->asked_in + 1});

  // Asked inside an event: each retry waits for a frame of its own.
  ex.script(AdNetwork::AudienceNetwork, {Outcome::fail("a"), Outcome::fail("b"), Outcome::fill()});
  auto retrying = std::make_shared<RetryingSink>();
  retrying->self = retrying;
  ex.request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, retrying);
  // The request is made between frames, so the first answer comes in the next one. The two retries
  // then take the two frames after it.
  const long first = frame_count() + 1;
  rt.step(5);
  EXPECT_EQ(retrying->events, (std::vector<std::string>{"failed: a", "failed: b", "loaded"}));
  EXPECT_EQ(retrying->frames, (std::vector<long>{first, first + 1, first + 2}));
}

TEST(AdExchangeTest, ScriptedOutcomesComeInOrderThenTheFillRateDecides) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::Chartboost).fill_rate = 0;
  ex.network_settings(AdNetwork::Chartboost).latency = 0;
  ex.script(AdNetwork::Chartboost, {Outcome::fail("A"), Outcome::fill()});
  ex.script(AdNetwork::Chartboost, {Outcome::fail("B")});  // queued behind the first script
  ex.script(AdNetwork::Chartboost, "special", {Outcome::fail("own script")});

  auto sink = std::make_shared<RecordingSink>();
  for (const char* id : {"default", "special", "default", "special", "default", "default"}) {
    ex.request(AdNetwork::Chartboost, id, AdKind::Interstitial, sink);
    rt.step();
  }
  EXPECT_EQ(sink->events, (std::vector<std::string>{"failed: A", "failed: own script", "loaded", "failed: B",
                                                    "failed: No fill", "failed: No fill"}));
}

TEST(AdExchangeTest, ScriptsOfOneNetworkLeaveTheOthersAlone) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.script(AdNetwork::AppLovin, {Outcome::fail("scripted")});
  auto sink = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::IronSource, "p", AdKind::Interstitial, sink);
  ex.request(AdNetwork::AppLovin, "p", AdKind::Interstitial, sink);
  // Neither network has its latency set here, so the test waits a full second to cover the
  // default.
  rt.advance(1.0);
  EXPECT_EQ(sink->events, (std::vector<std::string>{"loaded", "failed: scripted"}));
}

struct PlacementCase {
  // An empty list accepts every id except the empty one. With entries, the id must match one
  // exactly, including upper and lower case.
  std::vector<std::string> accepted;
  std::string placement_id;
  std::string expected;
};

TEST(AdExchangeTest, UnknownPlacementIdsFailClearlyWithoutUsingTheScript) {
  const std::vector<PlacementCase> cases = {
      {{}, "", "failed: Invalid placement id: the id is empty"},
      {{"good"}, "", "failed: Invalid placement id: the id is empty"},
      {{"good"}, "bad", "failed: Invalid placement id: \"bad\" is not known to fb"},
      {{"good"}, "Good", "failed: Invalid placement id: \"Good\" is not known to fb"},
      {{"good", "other"}, "other", "failed: scripted"},
      {{}, "anything", "failed: scripted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placement_id);
    TestRuntime rt;
    SimAdExchange& ex = ad_exchange();
    ex.network_settings(AdNetwork::AudienceNetwork).accepted_ids = c.accepted;
    ex.network_settings(AdNetwork::AudienceNetwork).latency = 0;
    // The script is what exposes a missing check: if a refused id took its outcome from here, the
    // event would read "failed: scripted".
    ex.script(AdNetwork::AudienceNetwork, {Outcome::fail("scripted"), Outcome::fill()});
    auto sink = std::make_shared<RecordingSink>();
    ex.request(AdNetwork::AudienceNetwork, c.placement_id, AdKind::Interstitial, sink);
    rt.step();
    EXPECT_EQ(sink->events, std::vector<std::string>{c.expected});
    // Every request is recorded, the refused ones too.
    ASSERT_EQ(ex.requests().size(), 1u);
    // The record keeps the id as it was passed in, so a wrong or empty id can still be seen
    // afterwards.
    EXPECT_EQ(ex.requests()[0].placement_id, c.placement_id);
  }
}

TEST(AdExchangeTest, TheSameSeedDrawsTheSameFillsAndAnotherSeedOthers) {
  auto pattern_for = [](std::uint64_t seed, bool interleave_other_network) {
    TestRuntimeOptions options;
    options.seed = seed;
    // The seed has to be in the options when the runtime is made, and each call makes a new one,
    // so no draws are left over from an earlier pattern.
    TestRuntime rt(options);
    SimAdExchange& ex = ad_exchange();
    for (AdNetwork n : {AdNetwork::UnityAds, AdNetwork::AdMob}) {
      ex.network_settings(n).fill_rate = 0.5;
      ex.network_settings(n).latency = 0;
    }
    // These 17 draws come first. If the networks shared one random sequence, the pattern for
    // UnityAds would start 17 places later and differ.
    if (interleave_other_network) fill_pattern(ex, AdNetwork::AdMob, 17, rt);
    return fill_pattern(ex, AdNetwork::UnityAds, 64, rt);
  };
  const std::string first = pattern_for(7, false);
  // A pattern of one letter only would pass the equality checks below without proving anything, so
  // both letters must occur.
  EXPECT_NE(first.find('F'), std::string::npos);
  EXPECT_NE(first.find('-'), std::string::npos);
  EXPECT_EQ(pattern_for(7, false), first);
  EXPECT_EQ(pattern_for(7, true), first);  // another network's draws do not shift these
  EXPECT_NE(pattern_for(8, false), first);

  // set_seed starts the draws over, as a fresh run with that seed would.
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::UnityAds).fill_rate = 0.5;
  ex.network_settings(AdNetwork::UnityAds).latency = 0;
  // Five draws are used up so that set_seed has something to undo. The match with the first
  // pattern also shows that it leaves the fill rate of 0.5 in place.
  fill_pattern(ex, AdNetwork::UnityAds, 5, rt);
  ex.set_seed(7);
  EXPECT_EQ(fill_pattern(ex, AdNetwork::UnityAds, 64, rt), first);
}

TEST(AdExchangeTest, FilledAdsExpireAfterTheNetworksExpiry) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AdMob).latency = 0;
  ex.network_settings(AdNetwork::AdMob).expiry = 10;
  ex.network_settings(AdNetwork::UnityAds).latency = 0;
  ex.network_settings(AdNetwork::UnityAds).expiry = 0;  // never expires
  auto admob = std::make_shared<RecordingSink>();
  auto unity = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::AdMob, "unit", AdKind::Interstitial, admob);
  ex.request(AdNetwork::UnityAds, "video", AdKind::RewardedVideo, unity);
  // Expiry counts from loading, not from the request: loaded at 0.5 s with an expiry of 10, the ad
  // is good until 10.5 s. The checks at 9.5 s and 11 s lie on either side.
  rt.step(1, 0.5);  // loaded at 0.5 s
  ASSERT_NE(admob->last_ad, 0u);
  rt.step(9, 1.0);  // 9.5 s
  EXPECT_TRUE(ex.is_valid(admob->last_ad));
  rt.step(1, 1.5);  // 11 s: past ten seconds after it loaded
  EXPECT_FALSE(ex.is_valid(admob->last_ad));
  // A refused show leaves no record, which is why shown() holds just one entry at the end.
  EXPECT_FALSE(ex.show(admob->last_ad, admob));
  rt.step(1, 1000.0);
  EXPECT_TRUE(ex.show(unity->last_ad, unity));
  EXPECT_EQ(ex.shown().size(), 1u);
}

TEST(AdExchangeTest, ShownAdsStayOnScreenUntilClosed) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AudienceNetwork).latency = 0;
  ex.network_settings(AdNetwork::StartApp).latency = 0;
  auto fb = std::make_shared<RecordingSink>();
  auto sa = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::AudienceNetwork, "fb-1", AdKind::Interstitial, fb);
  ex.request(AdNetwork::StartApp, "app", AdKind::RewardedVideo, sa);
  rt.step();

  EXPECT_TRUE(ex.show(fb->last_ad, fb));
  EXPECT_FALSE(ex.show(fb->last_ad, fb));  // an ad shows once
  EXPECT_TRUE(ex.show(sa->last_ad, sa));
  EXPECT_EQ(fb->events.back(), "loaded");  // displayed comes with the next frame
  rt.advance(30);
  const auto screen = ex.screen();
  ASSERT_EQ(screen.size(), 2u);
  EXPECT_EQ(screen[0].network, AdNetwork::AudienceNetwork);
  EXPECT_EQ(screen[0].placement_id, "fb-1");
  EXPECT_EQ(screen[1].network, AdNetwork::StartApp);  // on top
  EXPECT_EQ(screen[1].kind, AdKind::RewardedVideo);
  // The ads stand in front of the app: no frame, so their events wait.
  EXPECT_EQ(fb->events.back(), "loaded");

  EXPECT_TRUE(ex.click_top());
  EXPECT_TRUE(ex.close_top(false));
  EXPECT_EQ(ex.screen().size(), 1u);  // gone from the screen at once
  rt.step();
  EXPECT_EQ(sa->events.back(), "loaded");  // the other one still covers the app
  EXPECT_TRUE(ex.close_top());
  rt.step();
  // The first frame after the last close hears everything, in the order it happened.
  EXPECT_EQ(sa->events, (std::vector<std::string>{"loaded", "displayed", "clicked", "closed skipped"}));
  EXPECT_EQ(fb->events, (std::vector<std::string>{"loaded", "displayed", "closed watched"}));
  EXPECT_EQ(rt.log().count("device: app paused"), 1);
  EXPECT_EQ(rt.log().count("device: app resumed"), 1);
  EXPECT_TRUE(ex.screen().empty());
  EXPECT_FALSE(ex.close_top());
  EXPECT_FALSE(ex.click_top());
}

TEST(AdExchangeTest, AnAdWithADurationClosesItselfWatchedToTheEnd) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::UnityAds).latency = 0;
  ex.network_settings(AdNetwork::UnityAds).ad_duration = 15;
  set_time_scale(0);  // a paused game: the ad runs on real time regardless
  auto sink = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::UnityAds, "rewardedVideo", AdKind::RewardedVideo, sink);
  rt.step(1, 1.0);
  ASSERT_TRUE(ex.show(sink->last_ad, sink));  // at 1 s
  rt.step(14, 0.5);                           // 8 s
  rt.step(6, 1.0);                            // 14 s
  EXPECT_EQ(ex.screen().size(), 1u);
  rt.step(1, 2.5);  // 16.5 s: it closed itself behind no frame of the app
  EXPECT_TRUE(ex.screen().empty());
  EXPECT_EQ(sink->events.back(), "loaded");
  rt.step();  // the first frame after
  EXPECT_EQ(sink->events, (std::vector<std::string>{"loaded", "displayed", "closed watched"}));
}

TEST(AdExchangeTest, RecordsEveryRequestAndEveryShow) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AdMob).latency = 0;
  ex.network_settings(AdNetwork::StartApp).latency = 0;
  ex.script(AdNetwork::AdMob, {Outcome::fill(), Outcome::fail("No fill"), Outcome::fill()});
  auto sink = std::make_shared<RecordingSink>();
  // This moves the real clock to 2.0 s, so that the time recorded with the requests can be told
  // apart from a field left at 0.
  rt.step(1, 2.0);
  ex.request(AdNetwork::AdMob, "inter", AdKind::Interstitial, sink);
  ex.request(AdNetwork::AdMob, "video", AdKind::RewardedVideo, sink);
  ex.request(AdNetwork::AdMob, "banner", AdKind::Banner, sink);
  ex.request(AdNetwork::StartApp, "app", AdKind::Native, sink);
  rt.step();
  const auto& asked = ex.requests();
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[1].placement_id, "video");
  EXPECT_EQ(asked[1].kind, AdKind::RewardedVideo);
  EXPECT_EQ(asked[3].network, AdNetwork::StartApp);
  EXPECT_EQ(asked[3].kind, AdKind::Native);
  EXPECT_DOUBLE_EQ(asked[0].real_time, 2.0);
  // All three AdMob requests count, including the one whose script makes it fail.
  EXPECT_EQ(ex.request_count(AdNetwork::AdMob), 3);
  EXPECT_EQ(ex.request_count(AdNetwork::AudienceNetwork), 0);
  EXPECT_TRUE(ex.shown().empty());  // filled is not shown

  // The last filled ad is the StartApp native one (ids follow delivery order).
  ASSERT_EQ(sink->events.back(), "loaded");
  EXPECT_TRUE(ex.show(sink->last_ad, sink));
  ASSERT_EQ(ex.shown().size(), 1u);
  EXPECT_EQ(ex.shown()[0].network, AdNetwork::StartApp);
  EXPECT_EQ(ex.shown()[0].placement_id, "app");
}

TEST(AdExchangeTest, BannersHoldOnePlacePerNetworkAndPosition) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AdMob).latency = 0;
  ex.network_settings(AdNetwork::AudienceNetwork).latency = 0;
  std::vector<AdId> ads;
  for (int i = 0; i < 3; ++i) {
    auto sink = std::make_shared<RecordingSink>();
    ex.request(i == 2 ? AdNetwork::AudienceNetwork : AdNetwork::AdMob, "banner-" + std::to_string(i), AdKind::Banner,
               sink);
    rt.step();
    ads.push_back(sink->last_ad);
  }
  EXPECT_TRUE(ex.show_banner(ads[0], "bottom", "standard"));
  EXPECT_TRUE(ex.show_banner(ads[2], "bottom", "standard"));  // another network's place
  EXPECT_TRUE(ex.show_banner(ads[1], "bottom", "smart"));     // replaces banner-0
  EXPECT_FALSE(ex.show_banner(ads[0], "top", "standard"));    // already shown
  ASSERT_EQ(ex.banners().size(), 2u);
  EXPECT_EQ(ex.banners()[0].placement_id, "banner-2");
  EXPECT_EQ(ex.banners()[1].placement_id, "banner-1");
  EXPECT_EQ(ex.banners()[1].style, "smart");
  EXPECT_TRUE(ex.screen().empty());  // banners are not full-screen ads

  EXPECT_FALSE(ex.remove_banner(AdNetwork::AdMob, "top"));
  EXPECT_TRUE(ex.remove_banner(AdNetwork::AdMob, "bottom"));
  ASSERT_EQ(ex.banners().size(), 1u);
  EXPECT_EQ(ex.banners()[0].network, AdNetwork::AudienceNetwork);
}

TEST(AdExchangeTest, EventsForASinkThatIsGoneAreDropped) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AudienceNetwork).latency = 0;
  auto kept = std::make_shared<RecordingSink>();
  {
    // The exchange does not keep a sink alive. The block drops the last reference before the
    // outcome is delivered, so the event has nowhere to go.
    auto gone = std::make_shared<RecordingSink>();
    ex.request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, gone);
  }
  ex.request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, kept);
  rt.step();
  EXPECT_EQ(kept->events, std::vector<std::string>{"loaded"});

  // A discarded ad cannot be shown; its sink going away while it is on screen is harmless.
  auto held = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::AudienceNetwork, "p", AdKind::Interstitial, held);
  rt.step();
  ex.discard(held->last_ad);
  EXPECT_FALSE(ex.is_valid(held->last_ad));
  EXPECT_FALSE(ex.show(held->last_ad, held));
  {
    // The sink passed to show need not be the one that made the request. This one is gone before
    // its "displayed" event, while the ad itself stays on screen and can be closed as usual.
    auto shown = std::make_shared<RecordingSink>();
    ASSERT_TRUE(ex.show(kept->last_ad, shown));
  }
  EXPECT_TRUE(ex.close_top());
  rt.step();
  EXPECT_TRUE(ex.screen().empty());
}

TEST(AdExchangeTest, EachRuntimeHasAFreshExchange) {
  auto first = std::make_unique<TestRuntime>();
  SimAdExchange& first_exchange = ad_exchange();
  first_exchange.network_settings(AdNetwork::AdMob).fill_rate = 0;
  first_exchange.script(AdNetwork::AdMob, {Outcome::fill()});
  auto sink = std::make_shared<RecordingSink>();
  first_exchange.request(AdNetwork::AdMob, "unit", AdKind::Interstitial, sink);
  {
    TestRuntime second;  // current while it lives
    SimAdExchange& ex = ad_exchange();
    // Both exchanges are alive here, so different addresses do prove that they are separate
    // objects.
    EXPECT_NE(&ex, &first_exchange);
    EXPECT_TRUE(ex.requests().empty());
    EXPECT_DOUBLE_EQ(ex.network_settings(AdNetwork::AdMob).fill_rate, 1.0);
    ex.network_settings(AdNetwork::AdMob).latency = 0;
    // The sink is shared with the first run, whose own request is still waiting. The single
    // "loaded" below shows that stepping this runtime does not deliver the other's events.
    ex.request(AdNetwork::AdMob, "unit", AdKind::Interstitial, sink);
    second.step();  // a new process: its fill rate is the default, no script carried over
    EXPECT_EQ(sink->events, std::vector<std::string>{"loaded"});
  }
  // Back in the first run: its exchange, with its request and its leftover script.
  EXPECT_EQ(&ad_exchange(), &first_exchange);
  EXPECT_EQ(ad_exchange().requests().size(), 1u);
  // The fill rate in this run is 0, so the second "loaded" can only come from its script. That
  // shows that the script survived the nested run unused.
  first->advance(1.0);
  EXPECT_EQ(sink->events, (std::vector<std::string>{"loaded", "loaded"}));
  first.reset();

  TestRuntime third;
  EXPECT_TRUE(ad_exchange().requests().empty());
  EXPECT_DOUBLE_EQ(ad_exchange().network_settings(AdNetwork::AdMob).fill_rate, 1.0);
}

// A held ad that expires unshown is reported to its request's sink, once, in the poll at or
// after its expiry; one that was shown or discarded in time is not.
TEST(AdExchangeTest, TheSinkOfARequestHearsWhenItsUnshownAdExpires) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AdColony).latency = 0;
  ex.network_settings(AdNetwork::AdColony).expiry = 1.0;
  struct Case {
    const char* name;
    bool show;
    bool discard;
    std::vector<std::string> events;
  };
  for (const Case& c : {Case{"kept", false, false, {"loaded", "expired"}},
                        Case{"shown", true, false, {"loaded"}},  // its events wait for the close
                        Case{"discarded", false, true, {"loaded"}}}) {
    SCOPED_TRACE(c.name);
    auto sink = std::make_shared<RecordingSink>();
    ex.request(AdNetwork::AdColony, "zone", AdKind::Interstitial, sink);
    rt.step();
    if (c.show) ex.show(sink->last_ad, sink);
    if (c.discard) ex.discard(sink->last_ad);
    rt.advance(1.5);
    EXPECT_EQ(sink->events, c.events);
    ex.close_top();
    rt.step();
  }
}

// A show can break off on screen (fail_top) or never start (fail_show): either way the sink
// hears a failed show in the next frame, and a broken-off ad is neither closed nor rewarded.
TEST(AdExchangeTest, AShowThatBreaksOffOrNeverStartsIsReportedAsAFailedShow) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::UnityAds).latency = 0;
  auto sink = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::UnityAds, "video", AdKind::RewardedVideo, sink);
  rt.step();
  ASSERT_TRUE(ex.show(sink->last_ad, sink));
  rt.step();
  EXPECT_TRUE(ex.fail_top("player crashed"));
  EXPECT_TRUE(ex.screen().empty());
  EXPECT_TRUE(rt.log().contains("device: app resumed"));
  EXPECT_FALSE(ex.fail_top("again"));  // nothing left on screen
  ex.fail_show(sink, "not ready");
  EXPECT_EQ(sink->events, (std::vector<std::string>{"loaded"}));  // never inside the call
  rt.step();
  EXPECT_EQ(sink->events,
            (std::vector<std::string>{"loaded", "displayed", "show failed: player crashed", "show failed: not ready"}));
}

// A show the market is told to fail does not reach the screen: the ad is spent, the sink
// hears the failure, and the books count no show; the show after it is the market's again.
TEST(AdExchangeTest, AFailedShowIsNeitherOnScreenNorBooked) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AdMob).latency = 0;
  auto sink = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::AdMob, "inter", AdKind::Interstitial, sink);
  ex.request(AdNetwork::AdMob, "inter", AdKind::Interstitial, sink);
  rt.step();
  ASSERT_EQ(sink->events, (std::vector<std::string>{"loaded", "loaded"}));
  const AdId second = sink->last_ad;
  const AdId first = second - 1;
  ex.fail_next_show(AdNetwork::AdMob, "Renderer crashed");
  EXPECT_FALSE(ex.show(first, sink));
  EXPECT_FALSE(ex.is_valid(first));
  EXPECT_TRUE(ex.screen().empty());
  EXPECT_TRUE(ex.shown().empty());
  rt.step();
  EXPECT_EQ(sink->events.back(), "show failed: Renderer crashed");
  EXPECT_EQ(ex.book(AdNetwork::AdMob, AdFormat::Interstitial).shows, 0);
  EXPECT_TRUE(ex.show(second, sink));
  EXPECT_EQ(ex.book(AdNetwork::AdMob, AdFormat::Interstitial).shows, 1);
  ASSERT_EQ(ex.shown().size(), 1u);
  EXPECT_EQ(ex.shown()[0].format, AdFormat::Interstitial);
}

// Native panels are booked when seen, with their clicks, and banners, rectangles and native
// panels count the seconds they stay on screen (hidden, a banner holds its place and a panel
// its ad, uncounted).
TEST(AdExchangeTest, ImpressionsClicksAndSecondsOnScreenOfEveryFormat) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AdMob).latency = 0;
  ex.network_settings(AdNetwork::AudienceNetwork).latency = 0;
  auto banner = std::make_shared<RecordingSink>();
  auto rectangle = std::make_shared<RecordingSink>();
  auto native = std::make_shared<RecordingSink>();
  ex.request(AdNetwork::AdMob, "bar", AdKind::Banner, banner);
  ex.request(AdNetwork::AdMob, "mrec", AdKind::Banner, rectangle, AdFormat::Rectangle);
  ex.request(AdNetwork::AudienceNetwork, "panel", AdKind::Native, native);
  rt.step();
  ASSERT_TRUE(ex.show_banner(banner->last_ad, "bottom", "standard"));
  ASSERT_TRUE(ex.show_banner(rectangle->last_ad, "top", "mrec"));
  ASSERT_TRUE(ex.book_impression(native->last_ad));
  ex.book_click(native->last_ad);
  EXPECT_FALSE(ex.book_impression(12345));  // not an ad the market holds
  rt.step(1, 2.0);
  ASSERT_TRUE(ex.set_banner_visible(AdNetwork::AdMob, "top", false));
  rt.step(1, 3.0);
  ex.set_native_visible(native->last_ad, false);  // its panel hidden: the seconds stop
  rt.step(1, 1.0);
  ex.set_native_visible(native->last_ad, true);
  rt.step(1, 0.5);
  ex.discard(native->last_ad);
  rt.step(1, 4.0);

  const FormatBook& bar = ex.book(AdNetwork::AdMob, AdFormat::Banner);
  const FormatBook& mrec = ex.book(AdNetwork::AdMob, AdFormat::Rectangle);
  const FormatBook& panel = ex.book(AdNetwork::AudienceNetwork, AdFormat::Native);
  EXPECT_EQ(bar.shows, 1);
  EXPECT_EQ(mrec.shows, 1);
  EXPECT_EQ(panel.shows, 1);
  EXPECT_EQ(panel.clicks, 1);
  EXPECT_NEAR(bar.seconds, 10.5, 1e-9);   // on screen through every step
  EXPECT_NEAR(mrec.seconds, 2.0, 1e-9);   // until it was hidden
  EXPECT_NEAR(panel.seconds, 5.5, 1e-9);  // while shown, until its ad was discarded
  // The panel is booked when seen, the banners at the frame after their show.
  std::vector<AdFormat> formats;
  for (const AdShow& show : ex.shown()) formats.push_back(show.format);
  EXPECT_EQ(formats, (std::vector<AdFormat>{AdFormat::Native, AdFormat::Banner, AdFormat::Rectangle}));
}

// A banner reaches the screen when a frame passes with it visible: one hidden (or replaced)
// before that is no show; shown again later, it is booked once, however often it is hidden.
TEST(AdExchangeTest, ABannerIsBookedOnceAFrameSeesIt) {
  TestRuntime rt;
  SimAdExchange& ex = ad_exchange();
  ex.network_settings(AdNetwork::AppLovin).latency = 0;
  std::vector<AdId> ads;
  for (int i = 0; i < 3; ++i) {
    auto sink = std::make_shared<RecordingSink>();
    ex.request(AdNetwork::AppLovin, "banner-" + std::to_string(i), AdKind::Banner, sink);
    rt.step();
    ads.push_back(sink->last_ad);
  }
  const FormatBook& book = ex.book(AdNetwork::AppLovin, AdFormat::Banner);
  // Shown on load and hidden at once, as an SDK that keeps a hidden banner's place does.
  ASSERT_TRUE(ex.show_banner(ads[0], "bottom", "standard"));
  ASSERT_TRUE(ex.set_banner_visible(AdNetwork::AppLovin, "bottom", false));
  rt.step(1, 2.0);
  EXPECT_EQ(book.shows, 0);
  EXPECT_EQ(book.seconds, 0);
  EXPECT_TRUE(ex.shown().empty());
  // Shown later: booked at the frame after, once, with its seconds while visible.
  ASSERT_TRUE(ex.set_banner_visible(AdNetwork::AppLovin, "bottom", true));
  rt.step(1, 1.0);
  ASSERT_TRUE(ex.set_banner_visible(AdNetwork::AppLovin, "bottom", false));
  rt.step(1, 1.0);
  ASSERT_TRUE(ex.set_banner_visible(AdNetwork::AppLovin, "bottom", true));
  rt.step(1, 1.0);
  EXPECT_EQ(book.shows, 1);
  EXPECT_NEAR(book.seconds, 2.0, 1e-9);
  // Replaced before any frame saw it: only the banner that stayed is booked.
  ASSERT_TRUE(ex.show_banner(ads[1], "bottom", "standard"));
  ASSERT_TRUE(ex.show_banner(ads[2], "bottom", "standard"));
  rt.step();
  EXPECT_EQ(book.shows, 2);
  ASSERT_EQ(ex.shown().size(), 2u);
  EXPECT_EQ(ex.shown()[0].placement_id, "banner-0");
  EXPECT_EQ(ex.shown()[1].placement_id, "banner-2");
  EXPECT_EQ(ex.shown()[1].format, AdFormat::Banner);
}

}  // namespace
}  // namespace fps
