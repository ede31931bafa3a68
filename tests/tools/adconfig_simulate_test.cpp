// adconfig simulate on the sample documents, run as a user runs it: the real binary, its
// JSON read back. Offline (the local document alone) and online (all three documents).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testing.h"
#include "tests/tools/adconfig_run.h"

namespace fps {
namespace {

using Json = nlohmann::json;

const std::string kSamples = std::string(FPS_SOURCE_DIR) + "/assets/config";
const std::string kLocal = kSamples + "/local.xml";
const std::string kAccount = kSamples + "/account.xml";
const std::string kGlobal = kSamples + "/global.xml";

struct Simulated {
  int exit_code = -1;
  std::string out;
  std::string err;
  Json json() const { return Json::parse(out); }
};

class SimulateTest : public ::testing::Test {
 protected:
  Simulated simulate(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"simulate"};
    command.insert(command.end(), args.begin(), args.end());
    testing::AdconfigRun run = testing::run_adconfig(command, folder_.path() + "/err.txt");
    return {run.exit_code, run.out, run.err};
  }

  static std::vector<std::string> shown(const Json& report) {
    std::vector<std::string> out;
    for (const Json& m : report["moments"])
      out.push_back(m["moment"].get<std::string>() + " " + m["shown"].get<std::string>());
    return out;
  }

  TempFolder folder_;
};

TEST_F(SimulateTest, OfflineTheLocalOrdersWalkAndThePauseRotates) {
  // The local lists: pause 0 "admob,fb,unityad,applovin,startapp", 1 "fb,admob,unityad,adcolony,
  // startapp", 2 "unityad,fb,admob,startapp"; video "unityad,admob,adcolony,applovin". AdMob,
  // Audience Network, Unity Ads and StartApp never fill, so each pause order ends somewhere
  // else: AppLovin, AdColony, nothing. AdColony's video zone is the rewarded one; AdColony asks
  // for a new ad only when the walk finds it not ready, so the second video is AppLovin's.
  Simulated run = simulate(
      {"--plain", kLocal, "--moments", "pause*3,video*2", "--fill", "admob=0,fb=0,unityad=0,startapp=0", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json report = run.json();
  EXPECT_FALSE(report["online"]);
  EXPECT_EQ(shown(report), (std::vector<std::string>{"pause applovin", "pause adcolony", "pause none", "video adcolony",
                                                     "video applovin"}));
  std::vector<int> orders;
  for (const Json& m : report["moments"]) orders.push_back(m["order"]);
  EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 3, 3}));
  EXPECT_DOUBLE_EQ(report["moments"][1]["time"].get<double>() - report["moments"][0]["time"].get<double>(), 60);
  const Json& totals = report["totals"];
  EXPECT_EQ(totals["shows"], (Json{{"applovin", 2}, {"adcolony", 2}}));
  EXPECT_EQ(totals["nothing_shown"], 1);
  EXPECT_EQ(totals["rewards"], 2);  // each video watched to the end
  EXPECT_GT(totals["loads"]["admob"].get<int>(), 3);
}

TEST_F(SimulateTest, OnlineTheGlobalDocumentSwitchesThePauseOffAndTheHouseCardNeedsItsPicture) {
  struct Case {
    const char* fill;
    const char* house_ad;
    const char* fail_shows;
    int fb_shows;
  };
  // Level failed walks "fb,unityad,admob,cb,adcolony,myinster": the first network that fills
  // shows; with none of them filling the house card is the one left, and it shows only with
  // its picture in the cache. The online start shows one Audience Network interstitial of
  // its own, 1.5 s after the local document.
  // StartApp is kept from filling too: it is the fallback rotation's network.
  const std::string none_fill = "admob=0,fb=0,unityad=0,cb=0,adcolony=0,startapp=0";
  for (const Case& c :
       {Case{"admob=0", "missing", "fb", 2}, Case{"admob=0,fb=0,unityad=0", "missing", "cb", 0},
        Case{none_fill.c_str(), "cached", "myinster", 0}, Case{none_fill.c_str(), "missing", "none", 0}}) {
    SCOPED_TRACE(std::string(c.fill) + " " + c.house_ad);
    Simulated run = simulate({"--plain", kLocal, kAccount, kGlobal, "--moments", "pause,fail", "--fill", c.fill,
                              "--house-ad", c.house_ad, "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Json report = run.json();
    EXPECT_TRUE(report["online"]);
    EXPECT_EQ(shown(report), (std::vector<std::string>{"pause off", std::string("fail ") + c.fail_shows}));
    EXPECT_TRUE(report["moments"][0]["order"].is_null());
    EXPECT_EQ(report["totals"]["shows"].value("fb", 0), c.fb_shows);
  }
}

TEST_F(SimulateTest, TheSameSeedGivesTheSameRunAndTheTextReportSaysWhatShowed) {
  const std::vector<std::string> args = {"--plain",   kLocal,
                                         "--moments", "pause*20,fail*5",
                                         "--fill",    "admob=0.3,fb=0.4,unityad=0.2,applovin=0.5,startapp=0.5",
                                         "--seed",    "7"};
  Simulated first = simulate(args);
  Simulated second = simulate(args);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out.find("Offline start, 1 document, seed 7"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("      60.0  pause   0      "), std::string::npos) << first.out;
  // Networks in keyword order; AdColony asks for both its zones at start.
  EXPECT_NE(first.out.find("  loads per network:  adcolony "), std::string::npos) << first.out;

  Simulated traced = simulate({"--plain", kLocal, "--moments", "pause", "--trace"});
  ASSERT_EQ(traced.exit_code, 0) << traced.err;
  EXPECT_NE(traced.err.find("] sdk admob show interstitial"), std::string::npos) << traced.err;
}

// The simulated player closes an ad 5 s after it appeared: a moment 3 s after a shown one
// finds it still up and shows nothing ("busy", counted as nothing shown); 3 s later the
// screen is free again.
TEST_F(SimulateTest, AMomentWhileAnAdIsUpIsBusy) {
  Simulated run = simulate({"--plain", kLocal, "--moments", "pause*3", "--every", "3", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json report = run.json();
  const std::vector<std::string> got = shown(report);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "pause admob");
  EXPECT_EQ(got[1], "pause busy");
  EXPECT_NE(got[2], "pause busy");
  EXPECT_NE(got[2], "pause none");
  EXPECT_EQ(report["totals"]["nothing_shown"], 1);
}

// The simulator reads its moments as the session report does: what appeared is the market's
// books, the moments' network shows plus the shows outside moments, over fills and seeds.
TEST_F(SimulateTest, TheShowsAreTheMarketsBooksOverFillsAndSeeds) {
  for (const char* seed : {"2", "9"}) {
    SCOPED_TRACE(seed);
    Simulated run =
        simulate({"--plain", kLocal, kAccount, kGlobal, "--moments", "pause*6,fail*6,select*3,exit*2,video*4", "--fill",
                  "admob=0.4,fb=0.5,unityad=0.3,applovin=0.6,cb=0.5,adcolony=0.4,startapp=0.5", "--house-ad", "cached",
                  "--seed", seed, "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Json report = run.json();
    std::map<std::string, int> books, moments;
    for (const auto& [network, formats] : report["networks"].items()) {
      for (const char* format : {"interstitial", "video"}) {
        if (formats.contains(format)) books[network] += formats[format]["shows"].get<int>();
      }
    }
    int network_moments = 0;
    for (const Json& m : report["moments"]) {
      const std::string shown = m["shown"];
      if (shown == "none" || shown == "off" || shown == "myinster") continue;
      ++moments[shown];
      ++network_moments;
    }
    int book_total = 0;
    for (const auto& [network, n] : books) {
      book_total += n;
      EXPECT_GE(n, moments[network]) << network;
      if (n > 0) {
        EXPECT_EQ(report["totals"]["shows"][network], n) << network;
      }
    }
    EXPECT_EQ(book_total, network_moments + report["totals"]["outside_moments"].get<int>());
    EXPECT_EQ(report["totals"]["missed"], 0);
  }
}

// Off Android the platform gate skips the placements: nothing is walked. The rewarded video
// has no such gate and is walked (AppLovin is the first of its list ready there).
TEST_F(SimulateTest, OffAndroidThePlacementsAreSkippedByThePlatform) {
  Simulated run = simulate({"--plain", kLocal, "--moments", "pause*2,fail,video", "--platform", "ios", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json report = run.json();
  EXPECT_EQ(shown(report), (std::vector<std::string>{"pause off", "pause off", "fail off", "video applovin"}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(report["moments"][i]["skipped_platform"], true);
    EXPECT_TRUE(report["moments"][i]["order"].is_null());
  }
  EXPECT_EQ(report["totals"]["skipped_platform"], 3);
  EXPECT_EQ(report["totals"]["nothing_shown"], 0);
}

TEST_F(SimulateTest, BadArgumentsAreOneLineErrors) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--plain", kLocal, "--moments", "pause,jump"}, "adconfig: --moments: unknown moment \"jump\""},
      {{"--plain", kLocal, "--moments", "pause*0"}, "adconfig: --moments: \"pause*0\" needs a count"},
      {{"--plain", kLocal, "--fill", "myinster=1"}, "adconfig: --fill: unknown network \"myinster\""},
      {{"--plain", kLocal, "--fill", "admob=2"}, "adconfig: --fill admob needs a number from 0 to 1"},
      {{"--plain", kLocal, "--house-ad", "maybe"}, "adconfig: --house-ad takes cached or missing"},
      {{"--plain"}, "adconfig: simulate needs at least one document"},
  };
  for (const auto& c : cases) {
    Simulated run = simulate(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
  }
  Simulated help = simulate({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: adconfig simulate", 0), 0u);
}

}  // namespace
}  // namespace fps
