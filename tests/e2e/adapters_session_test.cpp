// Each network adapter in a scripted session of the real binary, the script letting one
// network fill and every other fail: the pause shows that network's interstitial through its
// own SDK, and the menu's rewarded-video offer pays out through each network that rewards.
//
// Offline, only the shipped document's lists are walked. The first pause walks
// "admob,fb,unityad,applovin,startapp", the second "fb,admob,unityad,adcolony,startapp", so
// AdColony shows at the second pause. Chartboost is on none of the shipped lists (online, the
// account and global lists name it at level failed, and the global document switches the
// pause off), so it never shows at the pause. StartApp's SDK needs the app id the
// configuration loader writes after the local document of an online start; an offline start
// keeps the id of an earlier run, so its case runs online once in the same data folder first.
// The rewarded video walks "unityad,admob,adcolony,applovin".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

using nlohmann::json;

// Waits for the configuration chain and the ads object, then goes into level 1, closing the
// interstitial of each level-selection moment (the level page opening, the level chosen) a
// second after it came up: the game runs no frame behind it. When nothing showed the log
// says so, which is harmless.
constexpr char kIntoLevel[] = "wait 1\ntap Play\nwait 1\nclose-ad\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\n";
constexpr char kPause[] = "tap Pause\nwait 1\n";
constexpr char kPauseAgain[] = "close-ad\ntap Resume\nwait 1\ntap Pause\nwait 1\n";
const char* const kPauseNetworks[] = {"admob", "fb", "unityad", "adcolony", "applovin", "startapp", "irns", "cb"};

class AdaptersSessionTest : public ::testing::Test {
 protected:
  std::string data_dir() const { return runner_.folder() + "/data"; }

  GameRunner runner_;
};

TEST_F(AdaptersSessionTest, EachNetworkThatFillsAloneShowsAtThePause) {
  struct Case {
    const char* keyword;
    bool second_pause;  // its first pause order does not name it
    bool startapp_id;   // an online start wrote the StartApp app id before
    const char* sdk_show;
  };
  const Case cases[] = {
      {"fb", false, false, "sdk fb show interstitial 318620574129476_402918736541208"},
      {"unityad", false, false, "sdk unityad show interstitial video"},
      {"adcolony", true, false, "sdk adcolony show interstitial vz7e1b3c9d04f2458aa6"},
      {"startapp", false, true, "sdk startapp show interstitial"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    std::vector<std::string> args = {"--fresh"};
    if (c.startapp_id) {
      args = {"--data", data_dir()};
      // Online until the account document fails to arrive: enough for the app id to be stored.
      GameRun online = runner_.run("wait 1\n", {"--data", data_dir(), "--connectivity", "wifi"});
      ASSERT_EQ(online.exit_code, 0) << online.stderr_text;
      ASSERT_TRUE(online.logged("settings: StartAppID = \"208415937\""));
    }
    GameRun run = runner_.run(
        fill_only(c.keyword) + kIntoLevel + kPause + (c.second_pause ? kPauseAgain : "") + "close-ad\n", args);
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;

    const double paused = run.last_time_of("ui: pressed Pause");
    ASSERT_GT(paused, 0);
    EXPECT_EQ(run.sdk_shows_after(paused), (std::vector<std::string>{c.sdk_show}));
    const json& pause = run.report["ads"]["moments"]["pause"];
    const json shows = c.second_pause ? json{{"none", 1}, {c.keyword, 1}} : json{{c.keyword, 1}};
    EXPECT_EQ(pause, (json{{"calls", c.second_pause ? 2 : 1}, {"suppressed", 0}, {"shows", shows}}));
    const json& networks = run.report["ads"]["networks"];
    for (const char* other : kPauseNetworks) {
      if (std::string(other) == c.keyword || !networks[other].contains("interstitial")) continue;
      EXPECT_EQ(networks[other]["interstitial"]["shows"], 0) << other;
    }
    EXPECT_GE(networks[c.keyword]["interstitial"]["shows"].get<int>(), 1);
  }
}

TEST_F(AdaptersSessionTest, ARewardedVideoWatchedThroughEachRewardingNetworkPaysFiveHundred) {
  struct Case {
    const char* keyword;
    bool asked_on_first_tap;  // not asked for before: the first offer finds nothing and asks
    const char* sdk_show;
  };
  const Case cases[] = {
      {"unityad", false, "sdk unityad show video rewardedVideo"},
      {"admob", true, "sdk admob show video ca-app-pub-4820137965412083/8306472915"},
      {"adcolony", false, "sdk adcolony show video vz2c84f61ab9d3407e95"},
      {"applovin", false, "sdk applovin show video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    const std::string offer = "tap showvideo\nwait 1\n";
    GameRun run = runner_.run(fill_only(c.keyword) + "wait 1\n" + offer + (c.asked_on_first_tap ? offer : "") +
                                  "finish-ad\nwait 1\ndump-ui\n",
                              {"--fresh"});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_EQ(run.sdk_shows_after(0), (std::vector<std::string>{c.sdk_show}));
    EXPECT_EQ(run.count("Manager Controller Give Reward."), 1);
    EXPECT_TRUE(run.logged("ui: text Rewardtext \"500\""));
    const json& ads = run.report["ads"];
    const json shows = c.asked_on_first_tap ? json{{"none", 1}, {c.keyword, 1}} : json{{c.keyword, 1}};
    EXPECT_EQ(ads["moments"]["video"]["shows"], shows);
    EXPECT_EQ(ads["networks"][c.keyword]["video"]["rewards"], 1);
  }
}

}  // namespace
}  // namespace fps::e2e
