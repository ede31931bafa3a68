// The auto-player through the real binary: it plays level after level from the menu,
// the kill-count mode and the arcade, hands a script's waits to itself between
// "autoplay on" and "autoplay off", and plays the same way twice from the same start.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

using nlohmann::json;

class AutoplayTest : public ::testing::Test {
 protected:
  GameRunner runner_;
};

TEST_F(AutoplayTest, ItPlaysTheLevelsInTurnClosingTheAdsOnTheWay) {
  GameRun run = runner_.run("", {"--fresh", "--autoplay", "--levels", "4"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.report["ended_by"], "autoplay done");
  const json& levels = run.report["levels"];
  ASSERT_EQ(levels.size(), 4u) << levels.dump();
  // Each win unlocks the next level, which is the highest unlocked the bot picks then.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(levels[i]["mode"], "levels");
    EXPECT_EQ(levels[i]["level"], i + 1);
    EXPECT_EQ(levels[i]["outcome"], "won");
    EXPECT_GE(levels[i]["kills"].get<int>(), 1);
  }
  EXPECT_EQ(run.report["settings"]["MaxPlayed"], 5);
  // Each run's objective was read whole (0.1 s a letter) before its "OK" was tapped.
  std::vector<double> loads, oks;
  for (const LogLine& line : run.log) {
    if (line.text == "scene: load \"gameplay\" 1 single") loads.push_back(line.time);
    if (line.text == "ui: pressed Okkobj") oks.push_back(line.time);
  }
  ASSERT_EQ(oks.size(), 4u);
  ASSERT_EQ(loads.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const double typing = 0.1 * static_cast<double>(levels[i]["objective"].get<std::string>().size());
    EXPECT_GE(oks[i] - loads[i], typing) << i;
  }
  // Through the buttons a person uses, and nothing refused on the way.
  EXPECT_TRUE(run.logged("ui: pressed Play"));
  EXPECT_TRUE(run.logged("ui: pressed Level4"));
  EXPECT_TRUE(run.lines_starting("script: no ").empty());
  EXPECT_TRUE(run.lines_starting("script: fire refused").empty());
  // Every full-screen ad that came up was closed again.
  const json& moments = run.report["ads"]["moments"];
  int shown = 0;
  for (const auto& [moment, counts] : moments.items()) {
    for (const auto& [keyword, n] : counts["shows"].items()) shown += keyword == "none" ? 0 : n.get<int>();
  }
  EXPECT_GT(shown, 0);
  EXPECT_EQ(run.count("script: no ad on screen"), 0);
}

TEST_F(AutoplayTest, TheKillCountModeAndTheArcade) {
  GameRun kills = runner_.run("", {"--fresh", "--autoplay", "--mode", "kill-count", "--levels", "2"});
  ASSERT_EQ(kills.exit_code, 0) << kills.stderr_text;
  ASSERT_EQ(kills.report["levels"].size(), 2u);
  for (const json& level : kills.report["levels"]) {
    EXPECT_EQ(level["mode"], "kill-count");
    EXPECT_EQ(level["manager"], "MyGameManager");
  }
  EXPECT_TRUE(kills.logged("ui: pressed KillCount"));

  GameRun arcade = runner_.run("", {"--fresh", "--autoplay", "--mode", "arcade", "--levels", "1"});
  ASSERT_EQ(arcade.exit_code, 0) << arcade.stderr_text;
  EXPECT_EQ(arcade.report["ended_by"], "autoplay done");
  EXPECT_EQ(arcade.report["scenes"][1]["name"], "arcade");
  EXPECT_TRUE(arcade.logged("1"));                                // a tapped planet scores
  EXPECT_EQ(arcade.count("script: Planet is not on screen"), 0);  // it waits for one to show
}

TEST_F(AutoplayTest, AScriptHandsItsWaitsToTheBotBetweenOnAndOff) {
  // The script closes what ad the bot left up when it handed back, and any that came later.
  GameRun run = runner_.run("autoplay on\nwait 40\nautoplay off\ndump-ui\nclose-ad\nwait 10\nclose-ad\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.report["ended_by"], "end of script");
  ASSERT_GE(run.report["levels"].size(), 1u);
  EXPECT_EQ(run.report["levels"][0]["outcome"], "won");
  // After "off" (where dump-ui lists the screen) nobody presses anything for the last 10 s.
  // The bot's last step may run past 40 s (an ad it waits behind, a level loading).
  const std::vector<std::string> listed = run.lines_starting("ui: canvas ");
  ASSERT_FALSE(listed.empty());
  const double off = run.time_of(listed.front());
  EXPECT_GE(off, 40 - 1e-6);
  // Ten seconds, and the frame in which the last close-ad closes its ad.
  EXPECT_NEAR(run.report["real_time"].get<double>(), off + 10, 2.0 / 60 + 1e-6);
  for (const LogLine& line : run.log) {
    if (line.time > off) {
      EXPECT_FALSE(line.text.starts_with("ui: pressed")) << line.text;
    }
  }
  GameRun bad = runner_.run("autoplay maybe\n", {"--fresh"});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_NE(bad.stderr_text.find("script line 1: autoplay: needs on or off, not \"maybe\""), std::string::npos)
      << bad.stderr_text;
}

TEST_F(AutoplayTest, TheSameSeedAndDataFolderPlayTheSameGame) {
  const std::string data = runner_.folder() + "/data";
  std::vector<GameRun> runs;
  for (int i = 0; i < 2; ++i) {
    std::filesystem::remove_all(data);
    runs.push_back(runner_.run("", {"--data", data, "--autoplay", "--levels", "3", "--seed", "5"}));
    ASSERT_EQ(runs.back().exit_code, 0) << runs.back().stderr_text;
  }
  EXPECT_EQ(runs[0].raw_log, runs[1].raw_log);
  for (GameRun& run : runs) erase_wall_clock(run.report);
  EXPECT_EQ(runs[0].report, runs[1].report);
}

TEST_F(AutoplayTest, OptionErrors) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--levels", "0"}, "fps-game: --levels needs a positive number of level runs, not \"0\""},
      {{"--level", "19"}, "fps-game: --level needs a level from 1 to 18, not \"19\""},
      {{"--mode", "story"}, "fps-game: --mode needs levels, kill-count or arcade, not \"story\""},
      {{"--autoplay=yes"}, "fps-game: --autoplay takes no value"},
  };
  for (const auto& c : cases) {
    GameRun run = runner_.run_raw(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.stderr_text, std::string(c.error) + "\n");
  }
}

}  // namespace
}  // namespace fps::e2e
