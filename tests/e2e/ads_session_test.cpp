// The ads object in a scripted session of the real binary: what the script lets fill is what
// the placement moments show, the player closes, finishes and taps ads, a watched rewarded
// video pays its reward, and the report's "ads" section counts all of it.
//
// The session starts offline (the default), so only the shipped document is read: level
// selection and the first pause walk "admob,fb,unityad,applovin,startapp" and the rewarded
// video "unityad,admob,adcolony,applovin". Every network has its adapter and the market fills
// every request unless the script says otherwise, so each test names the networks that may
// fill (fill_only) or may not.

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

using nlohmann::json;

// Waits for the configuration chain and the ads object, then goes into level 1, closing the
// interstitial of each level-selection moment a second after it came up (the game runs no
// frame behind it; with nothing up the log says so, which is harmless).
constexpr char kIntoLevel[] = "wait 1\ntap Play\nwait 1\nclose-ad\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\n";

class AdsSessionTest : public ::testing::Test {
 protected:
  GameRunner runner_;
};

// Lines from `time` on that start with `prefix`.
int lines_after(const GameRun& run, double time, const std::string& prefix) {
  int n = 0;
  for (const auto& line : run.log) n += line.time >= time && line.text.starts_with(prefix);
  return n;
}

TEST_F(AdsSessionTest, ThePauseShowsTheNetworkTheScriptLetsFill) {
  struct Case {
    const char* shown;
    const char* other;
  };
  for (const Case& c : {Case{"admob", "applovin"}, Case{"applovin", "admob"}}) {
    SCOPED_TRACE(c.shown);
    // `other` comes before `shown` in the walk or is asked by level selection: it is asked and fails.
    const std::string script = fill_only(c.shown) + kIntoLevel + "tap Pause\nwait 1\nclose-ad\n";
    GameRun run = runner_.run(script, {"--fresh"});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const double paused = run.time_of("ui: pressed Pause");
    ASSERT_GT(paused, 0);
    // The network's own SDK lines: its interstitial is shown over the paused level.
    EXPECT_EQ(lines_after(run, paused, std::string("sdk ") + c.shown + " show interstitial"), 1);
    EXPECT_EQ(lines_after(run, paused, std::string("sdk ") + c.other + " show interstitial"), 0);
    EXPECT_EQ(lines_after(run, 0, std::string("sdk ") + c.other + " show interstitial"), 0);

    const json& ads = run.report["ads"];
    EXPECT_EQ(ads["moments"]["pause"], (json{{"calls", 1}, {"suppressed", 0}, {"shows", {{c.shown, 1}}}}));
    // Level selection comes twice: the level page opens, then a level is chosen.
    const json& select = ads["moments"]["select"];
    EXPECT_EQ(select["calls"], 2);
    const int shown_at_select = select["shows"].value(c.shown, 0);
    EXPECT_GE(shown_at_select, 1);
    const json& book = ads["networks"][c.shown]["interstitial"];
    EXPECT_EQ(book["shows"], shown_at_select + 1);
    EXPECT_GE(book["fills"].get<int>(), shown_at_select + 1);
    EXPECT_EQ(ads["networks"][c.other]["interstitial"]["shows"], 0);
    EXPECT_GE(ads["networks"][c.other]["interstitial"]["failures"].get<int>(), 1);
  }
}

TEST_F(AdsSessionTest, NothingReadyMeansNoneAndTheNextOutcomeIsTheScripts) {
  // No network fills its interstitials (AppLovin fills its other formats); the scripted
  // failure is AdMob's next request, whatever its format: the medium rectangle asked for when
  // the ads object is made.
  GameRun run = runner_.run(fill_only("applovin") + "fill applovin interstitial 0\nnext admob fail Server down\n" +
                                kIntoLevel + "tap Pause\nwait 1\n",
                            {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  // Only that one request took the scripted text (a native panel's rectangle fallback may
  // ask again later and fail on the fill rate).
  EXPECT_EQ(run.count("HandleFailedToReceiveAd event received with message: Server down"), 1);
  EXPECT_GE(run.count("sdk admob failed rectangle ca-app-pub-4820137965412083/2738591046"), 1);
  EXPECT_TRUE(run.logged("HandleInterstitialFailedToLoad admob event received with message: No fill"));
  const json& ads = run.report["ads"];
  EXPECT_EQ(ads["moments"]["pause"]["shows"], (json{{"none", 1}}));
  EXPECT_EQ(ads["moments"]["select"]["shows"], (json{{"none", 2}}));
  // The per-format rate left AppLovin's video alone: it still loaded.
  EXPECT_EQ(ads["networks"]["applovin"]["video"]["fills"], 1);
  EXPECT_EQ(ads["networks"]["applovin"]["interstitial"]["fills"], 0);
}

TEST_F(AdsSessionTest, ThePlayerClosesClicksAndFinishesTheTopAd) {
  GameRun run = runner_.run(
      "fill applovin 0\nwait 1\ntap Play\nwait 1\nclick-ad\nfinish-ad\nwait 1\n"
      "tap Level1\nwait 1\nclose-ad\nclose-ad\nwait 6\ntap Pause\nwait 1\nclose-ad\n",
      {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  // Each level-selection moment showed AdMob's interstitial: the first is tapped, then watched
  // to the end; the second is closed, and then the screen is empty.
  EXPECT_EQ(run.count("HandleInterstitialLeftApplication admob event received"), 1);
  EXPECT_EQ(run.count("script: no ad on screen"), 1);
  // The pause shows the replacement AdMob loaded meanwhile, and the player closes it.
  EXPECT_EQ(run.count("HandleInterstitialClosed admob event received"), 3);
  EXPECT_EQ(run.report["ads"]["moments"]["pause"]["shows"], (json{{"admob", 1}}));
  const json& book = run.report["ads"]["networks"]["admob"]["interstitial"];
  EXPECT_EQ(book["shows"], 3);
  EXPECT_EQ(book["clicks"], 1);
  EXPECT_EQ(book["rewards"], 0);
}

TEST_F(AdsSessionTest, AWatchedRewardedVideoPaysAndASkippedOneDoesNot) {
  struct Case {
    const char* act;
    int rewards;
  };
  for (const Case& c : {Case{"finish-ad", 1}, Case{"close-ad", 0}}) {
    SCOPED_TRACE(c.act);
    GameRun run = runner_.run(fill_only("applovin") + "wait 1\ntap showvideo\nwait 1\n" + c.act + "\nwait 1\ndump-ui\n",
                              {"--fresh"});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged("sdk applovin show video"));
    EXPECT_EQ(run.count("Manager Controller Give Reward."), c.rewards);
    EXPECT_TRUE(run.logged(std::string("ui: text Rewardtext \"") + (c.rewards ? "500" : "0") + "\""));
    const json& ads = run.report["ads"];
    EXPECT_EQ(ads["moments"]["video"], (json{{"calls", 1}, {"suppressed", 0}, {"shows", {{"applovin", 1}}}}));
    EXPECT_EQ(ads["networks"]["applovin"]["video"]["rewards"], c.rewards);
  }
}

TEST_F(AdsSessionTest, AnUnknownNetworkOrFormatIsAScriptErrorWithItsLine) {
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"wait 1\nfill myinster 1\n", "fps-game: script line 2: fill: unknown network \"myinster\""},
      {"fill admob poster 0.5\n", "fps-game: script line 1: fill: unknown format \"poster\""},
      {"fill admob 1.5\n", "fps-game: script line 1: fill: needs a fill rate from 0 to 1, not \"1.5\""},
      {"latency Admob 1\n", "fps-game: script line 1: latency: unknown network \"Admob\""},
      {"next cb maybe\n", "fps-game: script line 1: next: needs fill, fail or fail-show, not \"maybe\""},
      {"next cb fail\n", "fps-game: script line 1: next: fail needs the error text"},
      {"close-ad now\n", "fps-game: script line 1: close-ad: takes no argument"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    GameRun run = runner_.run(c.script, {"--fresh"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.stderr_text.substr(0, std::string(c.error).size()), c.error) << run.stderr_text;
  }
}

}  // namespace
}  // namespace fps::e2e
