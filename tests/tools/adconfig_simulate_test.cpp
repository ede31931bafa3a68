// adconfig simulate on the sample documents, run as a user runs it: the real binary, its
// JSON read back. Offline (the local document alone) and online (all three documents).

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testing.h"

namespace fps {
namespace {

using Json = nlohmann::json;

const std::string kTool = std::string(FPS_BIN_DIR) + "/adconfig";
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

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class SimulateTest : public ::testing::Test {
 protected:
  Simulated simulate(const std::vector<std::string>& args) {
    const std::string err_file = folder_.path() + "/err.txt";
    std::string command = quoted(kTool) + " simulate";
    for (const std::string& arg : args) command += " " + quoted(arg);
    command += " 2>" + quoted(err_file);
    Simulated run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream err(err_file);
    std::stringstream text;
    text << err.rdbuf();
    run.err = text.str();
    return run;
  }

  static std::vector<std::string> shown(const Json& report) {
    std::vector<std::string> out;
    for (const Json& m : report["moments"]) out.push_back(m["moment"].get<std::string>() + " " + m["shown"].get<std::string>());
    return out;
  }

  TempFolder folder_;
};

TEST_F(SimulateTest, OfflineTheLocalOrdersWalkAndThePauseRotates) {
  // The local lists: pause 0 "admob,fb,unityad,applovin,startapp", 1 "fb,admob,...", 2
  // "unityad,fb,admob,startapp"; video "unityad,admob,adcolony,applovin". AdMob never fills.
  Simulated run = simulate({"--plain", kLocal, "--moments", "pause*3,video*2", "--fill", "admob=0", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json report = run.json();
  EXPECT_FALSE(report["online"]);
  EXPECT_EQ(shown(report), (std::vector<std::string>{"pause applovin", "pause none", "pause none", "video applovin",
                                                     "video applovin"}));
  std::vector<int> orders;
  for (const Json& m : report["moments"]) orders.push_back(m["order"]);
  EXPECT_EQ(orders, (std::vector<int>{0, 1, 2, 3, 3}));
  EXPECT_DOUBLE_EQ(report["moments"][1]["time"].get<double>() - report["moments"][0]["time"].get<double>(), 60);
  const Json& totals = report["totals"];
  EXPECT_EQ(totals["shows"], (Json{{"applovin", 3}}));
  EXPECT_EQ(totals["nothing_shown"], 2);
  EXPECT_EQ(totals["rewards"], 2);  // each video watched to the end
  EXPECT_GT(totals["loads"]["admob"].get<int>(), 3);
}

TEST_F(SimulateTest, OnlineTheGlobalDocumentSwitchesThePauseOffAndTheHouseCardNeedsItsPicture) {
  struct Case {
    const char* house_ad;
    const char* fail_shows;
  };
  // Level failed walks "fb,unityad,admob,cb,adcolony,myinster"; with AdMob not filling the
  // house card is the one left, and it shows only with its picture in the cache.
  for (const Case& c : {Case{"cached", "myinster"}, Case{"missing", "none"}}) {
    SCOPED_TRACE(c.house_ad);
    Simulated run = simulate({"--plain", kLocal, kAccount, kGlobal, "--moments", "pause,fail", "--fill", "admob=0",
                              "--house-ad", c.house_ad, "--json"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Json report = run.json();
    EXPECT_TRUE(report["online"]);
    EXPECT_EQ(shown(report), (std::vector<std::string>{"pause off", std::string("fail ") + c.fail_shows}));
    EXPECT_TRUE(report["moments"][0]["order"].is_null());
    // The online start's first Audience Network interstitial, shown 1.5 s after the local document.
    EXPECT_EQ(report["totals"]["shows"]["fb"], 1);
  }
}

TEST_F(SimulateTest, TheSameSeedGivesTheSameRunAndTheTextReportSaysWhatShowed) {
  const std::vector<std::string> args = {"--plain", kLocal,    "--moments", "pause*20,fail*5", "--fill",
                                         "admob=0.3,applovin=0.5", "--seed", "7"};
  Simulated first = simulate(args);
  Simulated second = simulate(args);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_NE(first.out.find("Offline start, 1 document, seed 7"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("      60.0  pause   0      "), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("  loads per network:  admob "), std::string::npos) << first.out;

  Simulated traced = simulate({"--plain", kLocal, "--moments", "pause", "--trace"});
  ASSERT_EQ(traced.exit_code, 0) << traced.err;
  EXPECT_NE(traced.err.find("] sdk admob show interstitial"), std::string::npos) << traced.err;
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
