/*
 * Pins down the text of the "sdk ..." log lines and the order in which ad calls and events produce
 * them. The first tests feed sdk_log_line and sdk_log directly, covering the wording and the reuse
 * of earlier lines. The later ones drive the Audience Network and StartApp wrappers through load,
 * show, close and removal, with the simulated exchange answering on each step, and compare the
 * complete list of lines for that network. A change in wording, order or number of lines therefore
 * fails here.
 */
#include "sim/ads/sdk_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/audience_network.h"
#include "platform/ads/startapp.h"
#include "platform/settings.h"
#include "sim/testing.h"

namespace fps {
namespace {

// Every "sdk <keyword> " line of the run, in order.
std::vector<std::string> sdk_lines(TestRuntime& rt, const std::string& keyword) {
  std::vector<std::string> lines;
  // The trailing space makes the keyword match whole: "fb" does not pick up a longer keyword that
  // merely starts with it.
  const std::string prefix = "sdk " + keyword + " ";
  for (const auto& line : rt.log().lines()) {
    // rfind with position 0 can only match at the start of the line, so this is a starts-with test
    // that never scans the rest.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

TEST(SdkLogTest, TheLineHasKeywordWhatFormatAndThePlacementIdWhenTheCallHasOne) {
  struct Case {
    std::string line;
    std::string expected;
  };
  // A call without an id ends after the format, while an empty id is written as a pair of quotes.
  // This keeps "no id given" and "id given but empty" apart in the log. The network's keyword is
  // not its enum name either: AudienceNetwork logs as fb, IronSource as irns.
  const std::vector<Case> cases = {
      {sdk_log_line(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, "unit-1"),
       "sdk admob load interstitial unit-1"},
      {sdk_log_line(AdNetwork::AudienceNetwork, SdkWhat::rewarded, SdkFormat::video, "p"), "sdk fb rewarded video p"},
      {sdk_log_line(AdNetwork::StartApp, SdkWhat::show, SdkFormat::interstitial), "sdk startapp show interstitial"},
      {sdk_log_line(AdNetwork::IronSource, SdkWhat::hide, SdkFormat::banner), "sdk irns hide banner"},
      {sdk_log_line(AdNetwork::Chartboost, SdkWhat::destroy, SdkFormat::native, ""), "sdk cb destroy native \"\""},
      {sdk_log_line(AdNetwork::UnityAds, SdkWhat::clicked, SdkFormat::rectangle), "sdk unityad clicked rectangle"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, c.expected);

  // Created only now: building a line as text needs no runtime, while sdk_log writes into the log
  // of the current one.
  TestRuntime rt;
  sdk_log(AdNetwork::AppLovin, SdkWhat::displayed, SdkFormat::interstitial);
  EXPECT_TRUE(rt.log().contains("sdk applovin displayed interstitial"));
}

// Lines are kept per network, word and format and written again when the id is the same: a
// new id, an empty id, or the same words with and without an id must each get their own text.
TEST(SdkLogTest, RepeatedLinesFollowEveryChangeOfTheirPlacementId) {
  TestRuntime rt;
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, "unit-1");
  // The same id twice must still give two lines; reuse of the text may not swallow a repeated
  // call.
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, "unit-1");
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, "unit-2");
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, "");
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial);
  // Returns to an id used earlier, directly after a call without one, so a line left over from
  // that call would be noticed.
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, "unit-1");
  // Changes only the format, and the next call only the network, each with the id just used, so a
  // text kept for one combination must not serve another.
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::video, "unit-1");
  sdk_log(AdNetwork::AudienceNetwork, SdkWhat::load, SdkFormat::interstitial, "unit-1");
  const std::string long_id = "ca-app-pub-3940256099942544/1033173712";
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, long_id);
  // The first 10 characters, "ca-app-pub", follow the full id. If the longer text were overwritten
  // without being cut, its tail would still be in this line.
  sdk_log(AdNetwork::AdMob, SdkWhat::load, SdkFormat::interstitial, long_id.substr(0, 10));
  // Compares the entire log rather than searching it, so the order and the absence of extra lines
  // are checked too.
  EXPECT_EQ(rt.log().lines(), (std::vector<std::string>{
                                  "sdk admob load interstitial unit-1",
                                  "sdk admob load interstitial unit-1",
                                  "sdk admob load interstitial unit-2",
                                  "sdk admob load interstitial \"\"",
                                  "sdk admob load interstitial",
                                  "sdk admob load interstitial unit-1",
                                  "sdk admob load video unit-1",
                                  "sdk fb load interstitial unit-1",
                                  "sdk admob load interstitial " + long_id,
                                  "sdk admob load interstitial ca-app-pub",
                              }));
}

TEST(SdkLogTest, TheAudienceNetworkLogsEachCallAndEventOfItsFullScreenAds) {
  // Declared before the ad objects and therefore destroyed after them, which keeps a runtime in
  // place while their destructors run.
  TestRuntime rt;
  ad_exchange().network_settings(AdNetwork::AudienceNetwork).latency = 0;
  audience_network::RewardedVideoAd video("fb-video");
  video.load_ad();
  rt.step();
  video.show();
  rt.step();
  ad_exchange().close_top(true);
  rt.step();
  audience_network::InterstitialAd inter("fb-inter");
  // Scripted after the video has loaded; set any earlier, the failure would have gone to the
  // video's request.
  ad_exchange().script(AdNetwork::AudienceNetwork, {SimAdExchange::Outcome::fail("No fill")});
  inter.load_ad();
  rt.step();
  inter.dispose();
  // The reward is logged before the close, although one close_top(true) causes both. The video has
  // not been disposed of at this point, so only the interstitial has a destroy line.
  EXPECT_EQ(sdk_lines(rt, "fb"),
            (std::vector<std::string>{"sdk fb load video fb-video", "sdk fb loaded video fb-video",
                                      "sdk fb show video fb-video", "sdk fb displayed video fb-video",
                                      "sdk fb rewarded video fb-video", "sdk fb closed video fb-video",
                                      "sdk fb load interstitial fb-inter", "sdk fb failed interstitial fb-inter",
                                      "sdk fb destroy interstitial fb-inter"}));
}

// Hears StartApp's load and display events without doing anything.
struct Quiet : startapp::AdEventListener, startapp::AdDisplayListener {
  void onReceiveAd() override {}
  void onFailedToReceiveAd() override {}
  void adHidden() override {}
  void adDisplayed() override {}
  void adClicked() override {}
};

TEST(SdkLogTest, StartAppLogsWithoutAnId) {
  TestRuntime rt;
  // Has to be written before the first load, because a StartApp run without an id fails its loads.
  settings().set_string("StartAppID", "205123456");
  ad_exchange().network_settings(AdNetwork::StartApp).latency = 0;
  // Kept in a local variable for the whole test, since the SDK holds its listeners weakly.
  auto listener = std::make_shared<Quiet>();
  // Returns false with nothing loaded, yet the call itself is logged: it is the first line of the
  // expected list.
  EXPECT_FALSE(startapp::show_ad(listener));
  startapp::load_ad(startapp::AdMode::Rewarded, listener);
  rt.step();
  EXPECT_FALSE(startapp::show_ad(listener));  // a rewarded ad never shows as an interstitial
  startapp::load_ad(startapp::AdMode::Automatic, listener);
  rt.step();
  EXPECT_TRUE(startapp::show_ad(listener));
  rt.step();
  ad_exchange().close_top();
  rt.step();
  startapp::add_banner(startapp::BannerType::Standard, startapp::BannerPosition::Top);
  rt.step();
  startapp::remove_banner(startapp::BannerPosition::Top);
  // Three show lines but a single displayed one: the show with nothing loaded and the one with
  // only a rewarded ad are logged as calls and lead to no event. Loads name their format by mode,
  // video for Rewarded and interstitial for Automatic.
  EXPECT_EQ(
      sdk_lines(rt, "startapp"),
      (std::vector<std::string>{
          "sdk startapp show interstitial", "sdk startapp load video", "sdk startapp loaded video",
          "sdk startapp show interstitial", "sdk startapp load interstitial", "sdk startapp loaded interstitial",
          "sdk startapp show interstitial", "sdk startapp displayed interstitial", "sdk startapp closed interstitial",
          "sdk startapp load banner", "sdk startapp loaded banner", "sdk startapp destroy banner"}));
}

}  // namespace
}  // namespace fps
