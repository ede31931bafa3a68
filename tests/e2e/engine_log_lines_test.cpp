// The engine's own diagnostic lines as the session log shows them: scene loads, the time
// scale, settings writes and device events. The audio lines are checked in menu_flow_test.cpp.

#include <gtest/gtest.h>

#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

class EngineLogLinesTest : public ::testing::Test {
 protected:
  GameRunner runner_;
};

// Full-screen ads are kept from filling so that no ad comes up over the game while the script's
// waits run. The 6 s wait after Level1 outlasts the 5 s load, so Pause is tapped in the loaded
// level.
TEST_F(EngineLogLinesTest, SceneLoadsAreLoggedWithIndexAndMode) {
  GameRun run =
      runner_.run(no_full_screen_ads() + "tap Play\nwait 1\ntap Level1\nwait 6\ntap Pause\nwait 1\ntap Menu\nwait 1\n",
                  {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.lines_starting("scene: load "),
            (std::vector<std::string>{"scene: load \"menu\" 0 single", "scene: load \"gameplay\" 1 single",
                                      "scene: load \"menu\" 0 single"}));
  // The gameplay scene loads 5 s after the press; the tolerance is one and a half frames of 1/60
  // s, 0.025 s.
  EXPECT_NEAR(run.time_of("scene: load \"gameplay\" 1 single") - run.time_of("ui: pressed Level1"), 5.0, 1.5 / 60);
}

// Of the 9 s waited after Level1, about 5 go to the load, which leaves some 4 s of the level
// before Okkobj is tapped.
TEST_F(EngineLogLinesTest, PauseAndResumeLogTheTimeScale) {
  GameRun run = runner_.run(
      no_full_screen_ads() +
          "tap Play\nwait 1\ntap Level1\nwait 6\nwait 3\ntap Okkobj\ntap Pause\nwait 1\ntap Resume\nwait 1\n",
      {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const double paused = run.time_of("ui: pressed Pause");
  const double resumed = run.time_of("ui: pressed Resume");
  bool frozen = false;
  bool running_again = false;
  for (const auto& line : run.log) {
    // Exact comparison of doubles works because both times are parsed from log stamps: the scale
    // must change under the same stamp as the press, not a frame later.
    if (line.time == paused && line.text == "time scale: 0") frozen = true;
    if (line.time == resumed && line.text == "time scale: 1") running_again = true;
  }
  EXPECT_TRUE(frozen);
  EXPECT_TRUE(running_again);
}

// The order of the first three lines matters: a delete that came after the writes would wipe them.
// The size check also protects the indexing below.
TEST_F(EngineLogLinesTest, TheFirstRunClearsAndWritesTheStoreVisibly) {
  GameRun run =
      runner_.run(no_full_screen_ads() + "connectivity none\ntap Play\nwait 1\ntap Level1\nwait 1\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto writes = run.lines_starting("settings: ");
  ASSERT_GE(writes.size(), 4u);
  EXPECT_EQ(writes[0], "settings: deleted all");
  EXPECT_EQ(writes[1], "settings: abcd = 1");
  EXPECT_EQ(writes[2], "settings: MaxPlayed = 1");
  EXPECT_TRUE(run.logged("settings: LevelIndex = 1"));
}

// Quitting takes two taps, Quit and then Yes a second later, and the session must still end with
// status 0.
TEST_F(EngineLogLinesTest, StoreLinksAndQuitGoThroughTheDevice) {
  GameRun run =
      runner_.run(no_full_screen_ads() + "wait 1\ntap Rate us\ntap More us\ntap Quit\nwait 1\ntap Yes\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("device: open url market://details?id=com.fps.shooter"));
  EXPECT_TRUE(run.logged("device: open url market://search?q=pub:FPS+Shooter+Studio"));
  EXPECT_TRUE(run.logged("device: quit"));
}

}  // namespace
}  // namespace fps::e2e
