// The title scene through the real binary (reached with --scene title).

#include <gtest/gtest.h>

#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

// Waits out the slide-in of the title buttons.
constexpr char kSettle[] = "wait 1.5\n";

TEST(TitleMenuTest, TheFirstPlayWaitsTwentySecondsWithTheLoadingIndicator) {
  GameRunner runner;
  GameRun run = runner.run(
      no_full_screen_ads() + std::string(kSettle) + "tap Play\ndump-ui\nwait 19.9\ndump-ui\nwait 0.2\ndump-ui\n",
      {"--fresh", "--scene", "title"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const double pressed = run.time_of("ui: pressed Play");
  ASSERT_GT(pressed, 0);
  // The first dump-ui follows the tap with no wait between them, so both lines carry exactly the
  // same time.
  EXPECT_EQ(run.time_of("ui: panel TitleLoading"), pressed);
  // The dumps come about 0, 19.9 and 20.1 s after the press; the third falls in the next scene, so
  // it adds no panel line.
  EXPECT_EQ(run.count("ui: panel TitleLoading"), 2);  // still there just before the 20 s
  const auto& scenes = run.report["scenes"];
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0]["name"], "title");
  EXPECT_EQ(scenes[0]["index"], 2);
  EXPECT_EQ(scenes[1]["name"], "msgscene");  // the next scene of the build order
  EXPECT_EQ(scenes[1]["index"], 3);
  // The allowance is one and a half frames at 60 per second, since a scene can only change on a
  // frame.
  EXPECT_NEAR(scenes[1]["real_time"].get<double>() - pressed, 20.0, 1.5 / 60);
  EXPECT_TRUE(run.logged("ui: button Menu interactable"));
}

TEST(TitleMenuTest, PlayPressedAgainDuringTheWaitMovesOnAtOnce) {
  GameRunner runner;
  GameRun run = runner.run(no_full_screen_ads() + std::string(kSettle) + "tap Play\nwait 2\ntap Play\nwait 1\n",
                           {"--fresh", "--scene", "title"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const auto& scenes = run.report["scenes"];
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1]["name"], "msgscene");
  // The second press comes about 3.5 s in (1.5 settling, 2 waiting); sitting out the full wait
  // would take about 21.5 s.
  EXPECT_LT(scenes[1]["real_time"].get<double>(), 5.0);
}

TEST(TitleMenuTest, ExitThenNoRestoresTheButtonsAndExitThenYesQuits) {
  GameRunner runner;
  GameRun run = runner.run(no_full_screen_ads() + std::string(kSettle) +
                               "tap Exit\ndump-ui\ntap ButtonNo\nwait 1.5\ndump-ui\ntap Exit\ntap ButtonYes\nwait 5\n",
                           {"--fresh", "--scene", "title"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.count("ui: panel ExitDialog"), 1);
  // Two dumps but one line per button: the dump with the dialog open must not list them as
  // interactable, and the one after ButtonNo must.
  for (const char* button : {"Play", "MoreApps", "RateUs", "Exit"}) {
    EXPECT_EQ(run.count(std::string("ui: button ") + button + " interactable"), 1) << button;
  }
  EXPECT_EQ(run.report["ended_by"], "device quit");
  // One click for each of the four taps: Exit, ButtonNo, Exit, ButtonYes.
  EXPECT_GE(run.count("audio: play click"), 4);
}

TEST(TitleMenuTest, AnUnknownSceneIsAnOptionError) {
  GameRunner runner;
  GameRun run = runner.run_raw({"--fresh", "--scene", "nowhere"});
  EXPECT_EQ(run.exit_code, 1);
  // The whole of stderr is compared, so one extra line of output fails this.
  EXPECT_EQ(run.stderr_text, "fps-game: no scene named \"nowhere\"\n");
}

}  // namespace
}  // namespace fps::e2e
