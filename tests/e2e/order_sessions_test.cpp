// Networks the shipped documents leave off a list, put on it by the publisher's documents: a
// phone online at start-up fetches an account document whose order lists name the network
// under test, and a global document that keeps the pause on (and the level-selection
// interstitial off, so only the pause walks the interstitial lists). With that network the one
// that fills, the pause shows its interstitial through its own SDK, and the menu's
// rewarded-video offer pays out through it.
//
// The pause walks the start, gameplay and exit lists in turn (order numbers 0, 1, 2), so the
// n-th list is walked at the (n+1)-th pause.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/loopback_publisher.h"

namespace fps::e2e {
namespace {

using nlohmann::json;

// The four order attributes of the account document, by order number.
const char* const kOrderNames[] = {"Inster_StartAdOrder", "Inster_GPAdOrder", "Inster_ExitAdOrder", "Video_AdOrder"};
constexpr int kVideoOrder = 3;

// Waits for the documents, then goes into level 1 and pauses.
constexpr char kPause[] = "wait 3\ntap Play\nwait 1\ntap Level1\nwait 6\ntap Pause\nwait 1\n";
constexpr char kPauseAgain[] = "close-ad\ntap Resume\nwait 1\ntap Pause\nwait 1\n";

class OrderSessionsTest : public LoopbackPublisherTest {
 protected:
  OrderSessionsTest() {
    ship_local_document();
    // A switch that is on turns its placement off.
    serve_document("/global.txt", {{"CheckFull_Pause", "false"}, {"CheckFull_LevelMain", "true"}});
  }

  // The account document with `orders[n]` as the list of order number n; each session starts
  // on a fresh data folder.
  void serve_orders(const std::vector<std::string>& orders) {
    std::filesystem::remove_all(data_dir());
    fps::testing::Attributes account;
    for (std::size_t n = 0; n < orders.size(); ++n) account[kOrderNames[n]] = orders[n];
    serve_document("/account.txt", account);
  }
};

TEST_F(OrderSessionsTest, ChartboostNamedByAPauseListShowsAtThatPauseWhenItAloneFills) {
  // Each interstitial list in turn names Chartboost after a network that does not fill; the
  // others name only that network, so the pauses before the one that walks it show nothing.
  for (int order = 0; order < kVideoOrder; ++order) {
    SCOPED_TRACE(kOrderNames[order]);
    std::vector<std::string> orders(4, "admob");
    orders[static_cast<std::size_t>(order)] = "admob,cb";
    serve_orders(orders);
    std::string script = fill_only("cb") + kPause;
    for (int again = 0; again < order; ++again) script += kPauseAgain;
    script += "close-ad\n";
    GameRun run = runner_.run(script, args());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged("globalcomplete"));

    const double paused = run.last_time_of("ui: pressed Pause");
    ASSERT_GT(paused, 0);
    EXPECT_EQ(run.sdk_shows_after(paused), (std::vector<std::string>{"sdk cb show interstitial Default"}));
    EXPECT_EQ(run.sdk_shows_after(0).size(), 1u);
    const json shows = order == 0 ? json{{"cb", 1}} : json{{"none", order}, {"cb", 1}};
    EXPECT_EQ(run.report["ads"]["moments"]["pause"], (json{{"calls", order + 1}, {"suppressed", 0}, {"shows", shows}}));
    EXPECT_EQ(run.report["ads"]["networks"]["cb"]["interstitial"]["shows"], 1);
  }
}

TEST_F(OrderSessionsTest, ARewardedVideoThroughANetworkTheVideoListNamesPaysFiveHundred) {
  struct Case {
    const char* keyword;
    const char* sdk_show;
  };
  const Case cases[] = {
      {"cb", "sdk cb show video Default"},
      {"irns", "sdk irns show video"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyword);
    serve_orders({"admob", "admob", "admob", std::string("admob,") + c.keyword});
    GameRun run =
        runner_.run(fill_only(c.keyword) + "wait 3\ntap showvideo\nwait 1\nfinish-ad\nwait 1\ndump-ui\n", args());
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    EXPECT_TRUE(run.logged("globalcomplete"));
    EXPECT_EQ(run.sdk_shows_after(0), (std::vector<std::string>{c.sdk_show}));
    EXPECT_EQ(run.count("Manager Controller Give Reward."), 1);
    EXPECT_TRUE(run.logged("ui: text Rewardtext \"500\""));
    const json& ads = run.report["ads"];
    EXPECT_EQ(ads["moments"]["video"]["shows"], (json{{c.keyword, 1}}));
    EXPECT_EQ(ads["networks"][c.keyword]["video"]["rewards"], 1);
  }
}

}  // namespace
}  // namespace fps::e2e
