/*
 * Runs the AdMob wrapper's interstitials, banner views and shared rewarded video against a
 * simulated ad exchange. A test attaches a recorder to an ad object, loads it, steps the runtime
 * to let events through, then shows, hides, closes or destroys it. Results are checked from three
 * sides: the recorded events, the exchange's screen, banners and requests, and the SDK lines in
 * the log. Much of the attention goes to object lifetime, since ads may be destroyed while
 * loading, on screen or inside their own handlers.
 */
#include "platform/ads/admob.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/ads/ad_exchange.h"
#include "sim/testing.h"

namespace fps {
namespace {

using admob::AdPosition;
using admob::AdRequest;
using admob::AdSize;
using admob::BannerView;
using admob::InterstitialAd;
using admob::RewardedVideo;
using Outcome = SimAdExchange::Outcome;

// Every "sdk admob ..." line of the run, in order.
std::vector<std::string> sdk_lines(TestRuntime& rt) {
  std::vector<std::string> lines;
  for (const auto& line : rt.log().lines()) {
    // Searching backwards from position 0 can match only at the start, so a line that merely
    // mentions the prefix further on is left out.
    if (line.rfind("sdk admob ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// Hooks the five events every AdMob object has to a list of what happened.
struct Recorder {
  std::vector<std::string> events;

  // A template, so it takes any type with these five events. The handlers capture this recorder's
  // address, so it must stay in place for as long as the ad can raise events.
  template <class Ad>
  void attach(Ad& ad) {
    ad.on_loaded.subscribe([this] { events.push_back("loaded"); });
    ad.on_failed_to_load.subscribe([this](const std::string& message) { events.push_back("failed: " + message); });
    ad.on_opening.subscribe([this] { events.push_back("opening"); });
    ad.on_closed.subscribe([this] { events.push_back("closed"); });
    ad.on_leaving_application.subscribe([this] { events.push_back("left"); });
  }
};

class AdmobTest : public ::testing::Test {
 protected:
  AdmobTest() { net().latency = 0; }
  NetworkSettings& net() { return ad_exchange().network_settings(AdNetwork::AdMob); }
  // The exchange's AdMob banner at `position`, or nullptr.
  const BannerAd* banner_at(const std::string& position) {
    // The result points at an exchange entry, so tests look the banner up again for each check
    // instead of keeping the pointer across changes.
    for (const auto& banner : ad_exchange().banners()) {
      if (banner.network == AdNetwork::AdMob && banner.position == position) return &banner;
    }
    return nullptr;
  }

  TestRuntime rt;
  Recorder rec;
};

TEST_F(AdmobTest, AnInterstitialLoadsInALaterFrameAndShowsUntilClosed) {
  net().latency = 0.5;
  InterstitialAd ad("inter-1");
  rec.attach(ad);
  ad.load(AdRequest{});
  EXPECT_TRUE(rec.events.empty());  // never inside the call
  // Two frames of 0.25 add up to the latency of 0.5, so the load is due by the second.
  rt.step(2, 0.25);
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
  ASSERT_TRUE(ad.is_loaded());

  ad.show();
  // Showing uses up the loaded ad at once: it stops being loaded and counts as on screen before
  // any frame has passed.
  EXPECT_FALSE(ad.is_loaded());
  EXPECT_TRUE(ad.on_screen());
  ASSERT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_EQ(ad_exchange().screen()[0].network, AdNetwork::AdMob);
  rt.step();
  ad_exchange().click_top();
  rt.step();
  ad_exchange().close_top();
  rt.step();
  EXPECT_FALSE(ad.on_screen());
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opening", "left", "closed"}));
  EXPECT_EQ(sdk_lines(rt), (std::vector<std::string>{
                               "sdk admob load interstitial inter-1", "sdk admob loaded interstitial inter-1",
                               "sdk admob show interstitial inter-1", "sdk admob displayed interstitial inter-1",
                               "sdk admob clicked interstitial inter-1", "sdk admob closed interstitial inter-1"}));
}

TEST_F(AdmobTest, AFailedLoadCarriesTheNetworksMessage) {
  struct Case {
    std::string unit_id;
    std::vector<Outcome> script;
    std::string expected;
    std::string line;
  };
  // The first case fails through the exchange's script. The second needs no script, because an
  // empty id is refused by itself, and the log writes it as a pair of quotes.
  const std::vector<Case> cases = {
      {"inter-1", {Outcome::fail("No fill")}, "failed: No fill", "sdk admob failed interstitial inter-1"},
      {"", {}, "failed: Invalid placement id: the id is empty", "sdk admob failed interstitial \"\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // A fresh recorder per case, declared before the ad so that it outlives the ad its handlers
    // are attached to.
    Recorder local;
    ad_exchange().script(AdNetwork::AdMob, c.script);
    InterstitialAd ad(c.unit_id);
    local.attach(ad);
    ad.load(AdRequest{});
    rt.step();
    EXPECT_EQ(local.events, std::vector<std::string>{c.expected});
    EXPECT_TRUE(rt.log().contains(c.line));
    ad.show();  // not loaded: nothing goes on screen
    EXPECT_TRUE(ad_exchange().screen().empty());
  }
}

TEST_F(AdmobTest, NothingReachesADestroyedInterstitial) {
  auto in_flight = std::make_unique<InterstitialAd>("inter-1");
  rec.attach(*in_flight);
  in_flight->load(AdRequest{});
  // The object itself still exists here, so the silence is due to destroy() and not to the
  // handlers being gone.
  in_flight->destroy();
  rt.step(2);
  EXPECT_TRUE(rec.events.empty());
  in_flight.reset();

  // Destroyed on screen: the ad stays until it closes, and closing reaches nobody.
  InterstitialAd shown("inter-2");
  rec.attach(shown);
  shown.load(AdRequest{});
  rt.step();
  shown.show();
  rt.step();
  ASSERT_EQ(rec.events, (std::vector<std::string>{"loaded"}));  // no frame behind the ad
  shown.destroy();
  EXPECT_EQ(ad_exchange().screen().size(), 1u);
  EXPECT_TRUE(shown.on_screen());
  ad_exchange().close_top();
  rt.step();
  EXPECT_FALSE(shown.on_screen());
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded"}));

  // Released while its load is in flight.
  auto released = std::make_unique<InterstitialAd>("inter-3");
  rec.attach(*released);
  released->load(AdRequest{});
  // Unlike the first case, the object is freed with no destroy() call. The frames that follow give
  // the pending answer its chance to arrive with nobody left to receive it.
  released.reset();
  rt.step(2);
  // The one event is still the "loaded" of inter-2.
  EXPECT_EQ(rec.events.size(), 1u);
}

TEST_F(AdmobTest, AHandlerMayDestroyItsOwnObject) {
  auto ad = std::make_unique<InterstitialAd>("inter-1");
  std::vector<std::string> seen;
  ad->on_failed_to_load.subscribe([&](const std::string& message) {
    // Frees the ad, and its handler list with it, while that list is being run. The push after it
    // works only if the running handler and its message outlive the ad.
    ad.reset();  // the object whose event this is
    seen.push_back(message);
  });
  ad->on_failed_to_load.subscribe([&](const std::string&) { seen.push_back("second handler"); });
  ad_exchange().script(AdNetwork::AdMob, {Outcome::fail("gone")});
  ad->load(AdRequest{});
  rt.step();
  EXPECT_EQ(seen, (std::vector<std::string>{"gone", "second handler"}));  // the list was copied
}

TEST_F(AdmobTest, BannerViewsShowOnLoadAtTheirPlaceAndHideInPlace) {
  BannerView banner("unit-b", AdSize::standard_banner(), AdPosition::Top);
  BannerView rect("unit-r", AdSize::medium_rectangle(), AdPosition::BottomLeft);
  // Only this view is recorded, so the single "loaded" expected below is its own and neither of
  // the other views adds to the list.
  rec.attach(banner);
  rect.hide();  // hidden before it loads: stays hidden when it arrives
  banner.load(AdRequest{});
  rect.load(AdRequest{});
  EXPECT_TRUE(ad_exchange().banners().empty());
  rt.step();
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
  ASSERT_NE(banner_at("top"), nullptr);
  ASSERT_NE(banner_at("bottom-left"), nullptr);
  EXPECT_TRUE(banner_at("top")->visible);
  EXPECT_EQ(banner_at("top")->style, "320x50");
  EXPECT_FALSE(banner_at("bottom-left")->visible);
  EXPECT_EQ(banner_at("bottom-left")->style, "300x250");

  banner.hide();
  EXPECT_FALSE(banner_at("top")->visible);
  banner.show();
  rect.show();
  EXPECT_TRUE(banner_at("top")->visible);
  EXPECT_TRUE(banner_at("bottom-left")->visible);

  // A newer view at the same place replaces the banner; destroying the older one leaves it.
  BannerView newer("unit-b", AdSize::standard_banner(), AdPosition::Top);
  newer.load(AdRequest{});
  rt.step();
  // Both views name the same place, so the older one must not take down a banner that now belongs
  // to the newer. Only the newer view's destroy() empties the place.
  banner.destroy();
  ASSERT_NE(banner_at("top"), nullptr);
  newer.destroy();
  EXPECT_EQ(banner_at("top"), nullptr);
  banner.load(AdRequest{});  // a destroyed view is a husk
  rt.step(2);
  EXPECT_EQ(rec.events, std::vector<std::string>{"loaded"});
  // One request each for banner, rect and newer. A fourth would mean the load on the destroyed
  // view had gone out.
  EXPECT_EQ(ad_exchange().request_count(AdNetwork::AdMob), 3);

  // Starts with the hide of the rectangle, which is logged even though nothing had been loaded
  // yet.
  const std::vector<std::string> expected_start = {
      "sdk admob hide rectangle unit-r", "sdk admob load banner unit-b",      "sdk admob load rectangle unit-r",
      "sdk admob loaded banner unit-b",  "sdk admob loaded rectangle unit-r", "sdk admob hide banner unit-b",
      "sdk admob show banner unit-b",    "sdk admob show rectangle unit-r"};
  const auto lines = sdk_lines(rt);
  ASSERT_GE(lines.size(), expected_start.size());
  // Compares the first eight lines only, as the newer view adds more after them. The size check
  // above keeps begin() + 8 within the list.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 8), expected_start);
}

TEST_F(AdmobTest, AFailedBannerReportsItsMessageAndPutsNothingUp) {
  BannerView banner("unit-b", AdSize::standard_banner(), AdPosition::Top);
  rec.attach(banner);
  ad_exchange().script(AdNetwork::AdMob, {Outcome::fail("No fill")});
  banner.load(AdRequest{});
  rt.step();
  EXPECT_EQ(rec.events, std::vector<std::string>{"failed: No fill"});
  EXPECT_TRUE(ad_exchange().banners().empty());
  EXPECT_TRUE(rt.log().contains("sdk admob failed banner unit-b"));
}

TEST_F(AdmobTest, TheSharedRewardedVideoRewardsBeforeItCloses) {
  RewardedVideo& video = *RewardedVideo::shared();
  EXPECT_EQ(&video, RewardedVideo::shared().get());
  rec.attach(video);
  int rewards = 0;
  // The handle is kept so that this one handler can be removed later while the recorder's stay
  // attached.
  const int handle = video.on_rewarded.subscribe([&](const admob::Reward&) {
    ++rewards;
    rec.events.push_back("rewarded");
  });
  video.load(AdRequest{}, "video-1");
  rt.step();
  ASSERT_TRUE(video.is_loaded());
  video.show();
  rt.step();
  ad_exchange().close_top(true);
  rt.step();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opening", "rewarded", "closed"}));

  // Skipped: closed without a reward. A removed handler hears nothing.
  video.on_rewarded.unsubscribe(handle);
  // The same shared object is loaded again after its first showing has closed.
  video.load(AdRequest{}, "video-1");
  rt.step();
  video.show();
  ad_exchange().close_top(false);
  rt.step();
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(rt.log().contains("sdk admob rewarded video video-1"));
  // The reward counter can't tell a skipped ad from a removed handler, as both leave it at 1. The
  // log can: two closes but one reward means the skipped showing earned none.
  EXPECT_EQ(rt.log().count("sdk admob rewarded video video-1"), 1);
  EXPECT_EQ(rt.log().count("sdk admob closed video video-1"), 2);
}

TEST_F(AdmobTest, EachRunHasItsOwnSharedVideo) {
  RewardedVideo::shared()->on_loaded.subscribe([] {});
  EXPECT_EQ(RewardedVideo::shared()->on_loaded.subscriber_count(), 1u);
  // Starts while the fixture's runtime is still alive. From here shared() yields a video without
  // the subscriber added above.
  TestRuntime next;  // a new process
  EXPECT_EQ(RewardedVideo::shared()->on_loaded.subscriber_count(), 0u);
}

}  // namespace
}  // namespace fps
