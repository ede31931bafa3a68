// The menu road through the real binary: first installation, choosing a level, pausing in
// the level, a second run on the same data folder, the time limit and quitting.

#include <gtest/gtest.h>

#include <string>

#include "runtime/sqlite_settings.h"
#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

using nlohmann::json;

// Opens the level page and waits out its slide; its level-selection ad, if one showed, is
// closed.
constexpr char kOpenLevels[] = "tap Play\nwait 1\nclose-ad\n";

// For level 2 and false this gives "ui: button Level2 blocked", the same text a dump-ui writes, so
// a change of wording in the game's dump has to be made here as well.
std::string level_button_line(int level, bool interactable) {
  return "ui: button Level" + std::to_string(level) + (interactable ? " interactable" : " blocked");
}

// gtest builds a new fixture object for each test, so every test has its own runner. Runs share
// state only when one test passes them the same --data folder.
class MenuFlowTest : public ::testing::Test {
 protected:
  std::string data_dir() const { return runner_.folder() + "/data"; }
  GameRunner runner_;
};

TEST_F(MenuFlowTest, FirstInstallationClearsTheStoreAndUnlocksOnlyTheFirstLevel) {
  {
    // Left over from an earlier installation: gone after the first menu start.
    SqliteSettings store(data_dir() + "/settings.sqlite");
    store.set_int("Total_Cash", 900);
    store.set_string("StartAppID", "old");
  }
  // Offline, so the configuration chain writes nothing into the store.
  GameRun run =
      runner_.run(std::string("connectivity none\nwait 1\n") + kOpenLevels + "dump-ui\n", {"--data", data_dir()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.report["settings"], (json{{"abcd", 1}, {"MaxPlayed", 1}}));
  EXPECT_TRUE(run.logged(level_button_line(1, true)));
  for (int level = 2; level <= 18; ++level) EXPECT_TRUE(run.logged(level_button_line(level, false))) << level;
  EXPECT_EQ(run.lines_starting("ui: button Level").size(), 18u);
  // The blocked ones carry a padlock.
  EXPECT_FALSE(run.logged("ui: image Level1Lock"));
  for (int level = 2; level <= 18; ++level) EXPECT_TRUE(run.logged("ui: image Level" + std::to_string(level) + "Lock"));
}

TEST_F(MenuFlowTest, ABlockedLevelButtonTakesTheTapAndDoesNothing) {
  GameRun run = runner_.run(no_full_screen_ads() + std::string(kOpenLevels) + "tap Level2\nwait 6\ntap NoSuchButton\n",
                            {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_FALSE(run.logged("ui: pressed Level2"));
  EXPECT_FALSE(run.report["settings"].contains("LevelIndex"));
  EXPECT_EQ(run.report["scenes"].size(), 1u);
  EXPECT_TRUE(run.logged("script: no button NoSuchButton"));
}

TEST_F(MenuFlowTest, ChoosingALevelSavesItShowsLoadingAndLoadsGameplayFiveSecondsLater) {
  GameRun run = runner_.run(
      no_full_screen_ads() + std::string(kOpenLevels) + "tap Level1\ndump-ui\nwait 4.9\ndump-ui\nwait 0.2\ndump-ui\n",
      {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.report["settings"]["LevelIndex"], 1);
  const double chosen = run.time_of("ui: pressed Level1");
  ASSERT_GT(chosen, 0);
  // The loading screen shows at once, the level page is gone.
  EXPECT_EQ(run.time_of("ui: panel LoadingScreen"), chosen);
  EXPECT_EQ(run.count("ui: button Level1 interactable"), 0);

  const json& scenes = run.report["scenes"];
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[0],
            (json{{"name", "menu"}, {"index", 0}, {"mode", "single"}, {"real_time", scenes[0]["real_time"]}}));
  EXPECT_EQ(scenes[1]["name"], "gameplay");
  EXPECT_EQ(scenes[1]["index"], 1);
  EXPECT_EQ(scenes[1]["mode"], "single");
  EXPECT_NEAR(scenes[1]["real_time"].get<double>() - chosen, 5.0, 1.5 / 60);
  // Still loading just before, the level's controls just after.
  EXPECT_EQ(run.count("ui: panel LoadingScreen"), 2);
  EXPECT_EQ(run.count("ui: button Pause interactable"), 1);
}

TEST_F(MenuFlowTest, PauseFreezesTheLevelAndResumeLetsItRun) {
  GameRun run = runner_.run(
      no_full_screen_ads() + std::string(kOpenLevels) +
          "tap Level1\nwait 6\nwait 3\ntap Okkobj\ntap Pause\nwait 2\ndump-ui\ntap Resume\nwait 1\ndump-ui\n",
      {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("ui: pressed Pause"));
  EXPECT_TRUE(run.logged("audio: pause on"));
  EXPECT_TRUE(run.logged("ui: pressed Resume"));
  EXPECT_TRUE(run.logged("audio: pause off"));
  // While paused: the pause menu, no touch controls.
  const double paused_dump = run.time_of("ui: panel PausePanel");
  ASSERT_GT(paused_dump, 0);
  EXPECT_EQ(run.count("ui: panel PausePanel"), 1);
  EXPECT_EQ(run.count("ui: panel TouchControls"), 1);  // only after Resume
  EXPECT_GT(run.time_of("ui: panel TouchControls"), paused_dump);
  // Game time stood still for the two seconds of the pause (and the frame of the tap), and
  // before it while the objective typed, from the level's start until its "OK".
  const double objective = run.time_of("ui: pressed Okkobj") - run.time_of("time scale: 0");
  EXPECT_GT(objective, 2.7);
  const double frozen = run.report["real_time"].get<double>() - run.report["game_time"].get<double>();
  EXPECT_NEAR(frozen, 2.0 + objective, 2.5 / 60);
}

TEST_F(MenuFlowTest, ASecondRunOnTheSameDataFolderKeepsItsProgress) {
  GameRun first =
      runner_.run(no_full_screen_ads() + std::string(kOpenLevels) + "tap Level1\nwait 1\n", {"--data", data_dir()});
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  EXPECT_EQ(first.report["settings"]["LevelIndex"], 1);
  {
    // Two levels won since (the levels have no content to win them by script yet).
    SqliteSettings store(data_dir() + "/settings.sqlite");
    store.set_int("MaxPlayed", 3);
    store.set_int("Total_Cash", 1000);
  }
  GameRun second = runner_.run(no_full_screen_ads() + std::string(kOpenLevels) + "dump-ui\n", {"--data", data_dir()});
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  const json& settings = second.report["settings"];
  EXPECT_EQ(settings["abcd"], 1);
  EXPECT_EQ(settings["LevelIndex"], 1);
  EXPECT_EQ(settings["MaxPlayed"], 3);
  EXPECT_EQ(settings["Total_Cash"], 1000);
  for (int level = 1; level <= 3; ++level) EXPECT_TRUE(second.logged(level_button_line(level, true))) << level;
  EXPECT_TRUE(second.logged(level_button_line(4, false)));
}

// The shipped document switches the exit dialog's native panel to AdMob's rectangle: it
// comes up with the dialog and stays while the menu's own panel goes under it.
TEST_F(MenuFlowTest, TheExitDialogsRectangleStaysUp) {
  GameRun run = runner_.run(no_full_screen_ads() + "wait 3\ntap Quit\nwait 2\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const double quit = run.time_of("ui: pressed Quit");
  ASSERT_GT(quit, 0);
  int shown = 0;
  int hidden = 0;
  for (const LogLine& line : run.log) {
    if (line.time < quit) continue;
    shown += line.text.starts_with("sdk admob show rectangle ");
    hidden += line.text.starts_with("sdk admob hide rectangle ");
  }
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 0);
  EXPECT_NEAR(run.report["banners"]["admob"]["positions"]["bottom-left"].get<double>(),
              run.report["real_time"].get<double>() - quit, 1.0 / 30);
}

TEST_F(MenuFlowTest, QuitAndYesEndTheSessionThroughTheDevice) {
  GameRun run =
      runner_.run(no_full_screen_ads() + "wait 1\ntap Quit\nwait 1\ndump-ui\ntap Yes\nwait 30\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("ui: panel QuitDialog"));
  EXPECT_TRUE(run.report["quit"].get<bool>());
  EXPECT_EQ(run.report["ended_by"], "device quit");
  EXPECT_LT(run.report["real_time"].get<double>(), 3.0);  // the wait after Yes never ran
}

TEST_F(MenuFlowTest, WithoutAScriptTheRunEndsAtTheTimeLimit) {
  GameRun run = runner_.run("", {"--fresh", "--max-seconds", "2"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.report["ended_by"], "time limit");
  EXPECT_FALSE(run.report["quit"].get<bool>());
  EXPECT_NEAR(run.report["real_time"].get<double>(), 2.0, 1.0 / 60);
  EXPECT_EQ(run.report["frames"]["count"], 120);
  EXPECT_EQ(run.report["seed"], 1);
  EXPECT_EQ(run.report["log_lines"].get<std::size_t>(), run.raw_log.size());
}

TEST_F(MenuFlowTest, TheSameSeedScriptAndDataFolderWriteTheSameLog) {
  const std::string script = std::string("wait 1\n") + kOpenLevels +
                             "dump-ui\ntap Level1\nwait 1\nclose-ad\nwait 6\ntap Pause\nwait 1\nclose-ad\n";
  GameRun a = runner_.run(script, {"--data", data_dir() + "-a", "--seed", "7"});
  GameRun b = runner_.run(script, {"--data", data_dir() + "-b", "--seed", "7"});
  ASSERT_EQ(a.exit_code, 0) << a.stderr_text;
  EXPECT_FALSE(a.raw_log.empty());
  EXPECT_EQ(a.raw_log, b.raw_log);
  erase_wall_clock(a.report);
  erase_wall_clock(b.report);
  EXPECT_EQ(a.report, b.report);
  EXPECT_EQ(a.report["seed"], 7);
}

TEST_F(MenuFlowTest, TheSoundToggleSwitchesTheGlobalAudioPause) {
  GameRun run =
      runner_.run(no_full_screen_ads() + "wait 1\ntap Settings\nwait 1\ntap Onn\ntap Off\ndump-ui\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.lines_starting("audio: pause "), (std::vector<std::string>{"audio: pause on", "audio: pause off"}));
  EXPECT_TRUE(run.logged("ui: button Onn interactable"));
  EXPECT_FALSE(run.logged("ui: button Off interactable"));
  EXPECT_TRUE(run.logged("audio: play click"));
}

TEST_F(MenuFlowTest, TheAimAssistSettingIsOnUntilSwitchedOffAndIsKept) {
  const std::string data = runner_.folder() + "/data";
  GameRun first = runner_.run("wait 1\ntap Settings\nwait 1\ndump-ui\ntap AimAssist\ndump-ui\n", {"--data", data});
  ASSERT_EQ(first.exit_code, 0) << first.stderr_text;
  EXPECT_EQ(first.lines_starting("ui: text AimAssist"),
            (std::vector<std::string>{"ui: text AimAssist label \"Aim assist: on\"",
                                      "ui: text AimAssist label \"Aim assist: off\""}));
  EXPECT_EQ(first.report["settings"]["AimAssist"], 0);
  // The next run reads the stored choice; a second tap turns it on again.
  GameRun second = runner_.run("wait 1\ntap Settings\nwait 1\ndump-ui\ntap AimAssist\n", {"--data", data});
  ASSERT_EQ(second.exit_code, 0) << second.stderr_text;
  EXPECT_TRUE(second.logged("ui: text AimAssist label \"Aim assist: off\""));
  EXPECT_EQ(second.report["settings"]["AimAssist"], 1);
}

TEST_F(MenuFlowTest, TheMenuBuiltAgainShowsTheSoundToggleThatIsInForce) {
  // "Onn" pauses all sound; the missions page's "Menu" builds the menu scene anew.
  GameRun run =
      runner_.run(no_full_screen_ads() +
                      "wait 1\ntap Settings\nwait 1\ntap Onn\ntap CloseSettings\ntap Modes\nwait 1\ntap mode1\nwait 1\n"
                      "tap Back1\nwait 1\ntap Settings\nwait 1\ndump-ui\n",
                  {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.lines_starting("audio: pause "), (std::vector<std::string>{"audio: pause on"}));
  EXPECT_EQ(run.report["scenes"].size(), 2u);
  EXPECT_TRUE(run.logged("ui: button Off interactable"));
  EXPECT_FALSE(run.logged("ui: button Onn interactable"));
}

TEST_F(MenuFlowTest, TheMissionCarouselMovesOnAfterAForwardWrap) {
  // From mission 2, fourteen steps reach the closing copy of mission 1 and wrap to entry 1;
  // one more shows mission 2, and the copy left showing lies under it.
  std::string script = "wait 1\ntap Modes\nwait 1\ntap mode1\nwait 1\n";
  for (int step = 0; step < 15; ++step) script += "tap changerplus\n";
  script += "dump-ui\n";
  GameRun run = runner_.run(script, {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::vector<std::string> cards = run.lines_starting("ui: text MissionName");
  ASSERT_FALSE(cards.empty());
  EXPECT_EQ(cards.back(), "ui: text MissionName2 \"Mission 2\"");  // drawn last: on top
}

}  // namespace
}  // namespace fps::e2e
