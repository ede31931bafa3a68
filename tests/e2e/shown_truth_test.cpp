// What the report says appeared is what the simulated market put on screen: a show the
// market fails while the mediation believes its ad ready is a missed moment, the books add
// up to the moments' shows plus the shows outside moments whatever fills and seeds, native
// panels are impressions of their own, and off Android no moment is walked.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "tests/e2e/books_check.h"
#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

using nlohmann::json;

// Into level 1 with the menu's and the level selection's ads closed (game time stands while
// they are up, so the level loads after them).
constexpr char kIntoLevel[] = "wait 1\ntap Play\nwait 1\nclose-ad\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\n";
// Into level 1, then two pauses with their ads closed.
#define TWO_PAUSES_AFTER_LEVEL \
  "tap Pause\nwait 1\nclose-ad\ntap Resume\nwait 2\ntap Pause\nwait 1\nclose-ad\ntap Resume\nwait 1\n"
constexpr char kTwoPauses[] =
    "wait 1\ntap Play\nwait 1\nclose-ad\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\n" TWO_PAUSES_AFTER_LEVEL;

class ShownTruthTest : public ::testing::Test {
 protected:
  GameRunner runner_;
};

TEST_F(ShownTruthTest, AShowTheMarketFailsIsMissedAndNotCountedAsShown) {
  // AdMob alone fills; the show of the last pause fails in the market while its SDK had the ad.
  // (AdMob's adapter hears no opening then and asks for no other ad, so later walks would
  // keep believing in it: the failure comes at the session's last moment.)
  GameRun run = runner_.run(
      fill_only("admob") + kTwoPauses + "next admob fail-show Renderer crashed\n" + "tap Pause\nwait 1\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json& ads = run.report["ads"];
  int missed = 0, believed_admob = 0, shown_admob = 0;
  for (const json& call : ads["timeline"]) {
    believed_admob += call["believed"] == "admob";
    shown_admob += call["shown"] == "admob";
    if (call["believed"] == "admob" && call["shown"] == "none") ++missed;
  }
  EXPECT_EQ(missed, 1) << ads["timeline"].dump();
  EXPECT_EQ(shown_admob, believed_admob - 1);
  int placements_missed = 0, placements_shown = 0;
  for (const auto& [moment, p] : ads["placements"].items()) {
    placements_missed += p["missed"].get<int>();
    placements_shown += p["shown"].get<int>();
  }
  EXPECT_EQ(placements_missed, 1);
  EXPECT_EQ(placements_shown, shown_admob);
  EXPECT_EQ(run.lines_starting("[sim] admob interstitial show failed: ").size(), 1u);
  expect_books_agree(ads);
}

TEST_F(ShownTruthTest, TheBooksAreTheMomentsShowsPlusTheShowsOutsideMomentsOverFillsAndSeeds) {
  std::mt19937 draw(2027);
  std::uniform_real_distribution<double> rate(0.0, 1.0);
  for (int seed : {3, 8, 21}) {
    SCOPED_TRACE(seed);
    std::string script;
    for (const char* network : {"admob", "fb", "unityad", "adcolony", "applovin", "startapp", "irns", "cb"}) {
      script += std::string("fill ") + network + " " + std::to_string(rate(draw)) + "\n";
    }
    GameRun run = runner_.run(script + kTwoPauses + "tap Pause\nwait 1\nclose-ad\ntap Resume\nwait 1\n",
                              {"--fresh", "--seed", std::to_string(seed)});
    ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
    expect_books_agree(run.report["ads"]);
  }
}

TEST_F(ShownTruthTest, NativePanelsOfAMenuSessionAreImpressionsWithTheirSecondsOnScreen) {
  // The level page's panel, then the pause page's, which stays up for the rest of the session.
  GameRun run = runner_.run(std::string(kIntoLevel) + "tap Pause\nwait 3\nclose-ad\nwait 7\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json& native = run.report["ads"]["networks"]["fb"]["native"];
  ASSERT_TRUE(native.is_object()) << run.report["ads"]["networks"].dump();
  EXPECT_GE(native["shows"].get<int>(), 2);
  // From the pause page's impression (a second after its ad closed) to the end.
  EXPECT_GT(native["seconds"].get<double>(), 5);
  EXPECT_LT(native["seconds"].get<double>(), run.report["real_time"].get<double>());
  int listed = 0;
  for (const json& show : run.report["ads"]["impressions"])
    listed += show["network"] == "fb" && show["format"] == "native";
  EXPECT_EQ(listed, native["shows"].get<int>());
  // One "displayed" sdk line per impression.
  EXPECT_EQ(static_cast<int>(run.lines_starting("sdk fb displayed native").size()), listed);
}

TEST_F(ShownTruthTest, OffAndroidNoMomentIsWalked) {
  GameRun run = runner_.run(kTwoPauses, {"--fresh", "--platform", "ios"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json& ads = run.report["ads"];
  int skipped = 0;
  for (const auto& [moment, p] : ads["placements"].items()) {
    EXPECT_EQ(p["walked"], 0) << moment;
    EXPECT_EQ(p["fill_rate"], nullptr) << moment;
    skipped += p["skipped_platform"].get<int>();
  }
  EXPECT_GE(skipped, 3);  // the level page, the level chosen, two pauses
  for (const json& call : ads["timeline"]) {
    EXPECT_EQ(call["skipped_platform"], true);
    EXPECT_EQ(call["shown"], "off");
  }
}

}  // namespace
}  // namespace fps::e2e
