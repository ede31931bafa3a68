// Playing levels through the real binary: walking into level 1 and shooting its guard, dying
// to it, the kill-count mode, the arcade, and the player commands' argument checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "runtime/sqlite_settings.h"
#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

using nlohmann::json;

// From the menu into menu level 1; the gameplay scene stands 5 s later.
// Into level 1, its objective read (it types for 2.7 s with time frozen) and closed.
constexpr char kIntoLevel1[] = "tap Play\nwait 1\ntap Level1\nwait 6\nwait 3\ntap Okkobj\n";

class LevelPlayTest : public ::testing::Test {
 protected:
  GameRunner runner_;
};

TEST_F(LevelPlayTest, FourShotsKillTheGuardOfLevel1AndWinIt) {
  GameRun run = runner_.run(no_full_screen_ads() + std::string(kIntoLevel1) +
                                "move 1 0 1\n"
                                "aim-at Enemy\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 1\n"
                                "dump-ui\n",
                            {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("navigation: mesh of 2 polygons") || !run.lines_starting("navigation: mesh of").empty());
  EXPECT_TRUE(run.logged("level run: GameManager level 1 won, 1 kills"));
  EXPECT_EQ(run.count("script: fire refused"), 0);
  // The container emptied: GameManager's complete panel, its cash and the next level.
  EXPECT_TRUE(run.logged("ui: panel LevelCompletePanel"));
  ASSERT_EQ(run.report["levels"].size(), 1u);
  const json& level = run.report["levels"][0];
  EXPECT_EQ(level["manager"], "GameManager");
  EXPECT_EQ(level["level"], 1);
  EXPECT_EQ(level["outcome"], "won");
  EXPECT_EQ(level["kills"], 1);
  EXPECT_EQ(level["shots_fired"], 4);
  EXPECT_EQ(level["cash"], 500);
  EXPECT_EQ(level["hits_taken"].get<std::size_t>(), run.lines_starting("player: hit ").size());
  EXPECT_EQ(run.report["settings"]["MaxPlayed"], 2);
  EXPECT_EQ(run.report["settings"]["Total_Cash"], 500);
  // The enemy idles once the level is over: no shot after the win.
  const double won = run.time_of("level run: GameManager level 1 won, 1 kills");
  for (const LogLine& line : run.log) {
    if (line.text.starts_with("player: hit")) {
      EXPECT_LT(line.time, won);
    }
  }
}

TEST_F(LevelPlayTest, StandingInTheGuardsFireKillsThePlayerFadeThenFailedPanel) {
  GameRun run =
      runner_.run(no_full_screen_ads() + std::string(kIntoLevel1) + "move 1 0 1\nwait 230\ndump-ui\nmove 1 0 1\nfire\n",
                  {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const double dead = run.time_of("player: dead");
  ASSERT_GT(dead, 0);
  const double failed = run.time_of("level run: GameManager level 1 failed, 0 kills");
  ASSERT_GT(failed, 0);
  // The fade takes 1.2 s of game time; then MyGameManager fails the level.
  EXPECT_NEAR(failed - dead, 1.2, 2.5 / 60);
  EXPECT_TRUE(run.logged("audio: play fail"));
  EXPECT_TRUE(run.logged("ui: image DeathFade"));
  EXPECT_TRUE(run.logged("ui: panel Failedpnl"));
  EXPECT_TRUE(run.logged("ui: button Restartbtn interactable"));
  // The kit's canvas went with the failure: no controls, and the player cannot act.
  EXPECT_FALSE(run.logged("ui: panel TouchControls"));
  EXPECT_TRUE(run.logged("script: move refused"));
  EXPECT_TRUE(run.logged("script: fire refused"));
  const json& level = run.report["levels"][0];
  EXPECT_EQ(level["outcome"], "failed");
  EXPECT_EQ(level["hits_taken"], 50);  // 100 health, 2 a shot in level 1
  EXPECT_EQ(level["cash"], 0);
  EXPECT_FALSE(run.report["settings"].contains("Total_Cash"));
}

TEST_F(LevelPlayTest, TheLevelStartsWithItsObjectiveTypedWhileFrozenAndAWinShowsTheBanner) {
  const std::string objective = "Kill the guard in the yard.";
  GameRun run =
      runner_.run(no_full_screen_ads() +
                      "tap Play\nwait 1\ntap Level1\nwait 6\ndump-ui\nwait 3\ndump-ui\ntap Okkobj\n"
                      "move 1 0 1\naim-at Enemy\nfire\ndump-ui\nwait 0.2\nfire\nwait 0.2\nfire\nwait 0.2\nfire\n"
                      "wait 1\ndump-ui\n",
                  {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  // Typing: part of it at the first look, all of it three seconds on, the game frozen.
  const std::vector<std::string> typed = run.lines_starting("ui: text objtext ");
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_NE(typed[0], typed[1]);
  EXPECT_EQ(typed[1], "ui: text objtext \"" + objective + "\"");
  EXPECT_TRUE(run.logged("ui: pressed Okkobj"));
  EXPECT_TRUE(run.logged("level run: GameManager level 1 won, 1 kills"));
  ASSERT_EQ(run.report["levels"].size(), 1u);
  EXPECT_EQ(run.report["levels"][0]["objective"], objective);
  // The HUD: full health, the kills against the level's one guard, the hit marker after a
  // hit; the victory banner over the complete panel.
  EXPECT_TRUE(run.logged("ui: image HealthBar fill 1"));
  EXPECT_TRUE(run.logged("ui: text KillCount \"0 / 1\""));
  EXPECT_TRUE(run.logged("ui: text KillCount \"1 / 1\""));
  EXPECT_TRUE(run.logged("ui: image HitMarker"));
  EXPECT_TRUE(run.logged("ui: panel VictoryBanner"));
  EXPECT_GT(run.time_of("ui: panel VictoryBanner"), run.time_of("level run: GameManager level 1 won, 1 kills"));
}

TEST_F(LevelPlayTest, ALevelWithARunawayStandsStillUnderItsObjectiveToo) {
  // The runaway starting sets the time scale to 1; the objective freezes the level after it.
  const std::string data = runner_.folder() + "/data";
  {
    SqliteSettings store(data + "/settings.sqlite");
    store.set_int("abcd", 1);
    store.set_int("MaxPlayed", 5);
  }
  GameRun run =
      runner_.run(no_full_screen_ads() + "tap Play\nwait 1\ntap Level5\nwait 6\nwait 4\ndump-ui\n", {"--data", data});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("ui: button Okkobj interactable"));
  const double frozen = run.report["real_time"].get<double>() - run.report["game_time"].get<double>();
  EXPECT_GT(frozen, 4.0);
  EXPECT_FALSE(run.logged("level run: GameManager level 5 failed, 0 kills"));
}

// A runaway at the gate fails the level on a panel of its own, which says why.
TEST_F(LevelPlayTest, ARunawayAtTheGateFailsTheLevelAndThePanelSaysSo) {
  // The shipped assets with level 5's runaway ten times as fast: at the gate before the
  // guards have shot the player.
  const std::filesystem::path assets = runner_.folder() + "/assets";
  std::filesystem::copy(std::string(FPS_BIN_DIR) + "/../StreamingAssets", assets,
                        std::filesystem::copy_options::recursive);
  const std::filesystem::path level = assets / "levels/menu/level05.txt";
  std::string text;
  {
    std::ifstream in(level);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t speed = text.find("speed 0.5");
  ASSERT_NE(speed, std::string::npos);
  std::ofstream(level) << text.replace(speed, 9, "speed 5");
  const std::string data = runner_.folder() + "/data";
  {
    SqliteSettings store(data + "/settings.sqlite");
    store.set_int("abcd", 1);
    store.set_int("MaxPlayed", 5);
  }
  GameRun run =
      runner_.run(no_full_screen_ads() + "tap Play\nwait 1\ntap Level5\nwait 10\ntap Okkobj\nwait 8\ndump-ui\n",
                  {"--data", data, "--assets", assets.string()});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.logged("level run: GameManager level 5 failed, 0 kills"));
  EXPECT_FALSE(run.logged("player: dead"));
  EXPECT_TRUE(run.logged("ui: panel LevelFailedPanel"));
  EXPECT_TRUE(run.logged("ui: text FailReason \"The runaway reached the gate.\""));
}

TEST_F(LevelPlayTest, TheHudShowsHealthTheShooterAndLowHealth) {
  std::string script = no_full_screen_ads() + kIntoLevel1 + "move 1 0 1\n";
  for (int look = 0; look < 460; ++look) script += "wait 0.5\ndump-ui\n";
  GameRun run = runner_.run(script, {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_GT(run.time_of("player: dead"), 0);
  // Every dump before the death lists the bar; its fill is the health left (2 a shot).
  // The tint lies under the bar, so it is listed just before the bar of the same dump.
  bool tint_listed = false;
  bool tinted_low = false;
  bool tinted_high = false;
  for (const LogLine& line : run.log) {
    const std::string bar = "ui: image HealthBar fill ";
    if (line.text == "ui: image LowHealthTint") tint_listed = true;
    if (!line.text.starts_with(bar)) continue;
    const float fill = std::stof(line.text.substr(bar.size()));
    if (tint_listed) (fill < 0.25f ? tinted_low : tinted_high) = true;
    tint_listed = false;
  }
  EXPECT_TRUE(run.logged("ui: image HealthBar fill 0.98"));
  EXPECT_TRUE(run.logged("ui: image HealthBar fill 0.2"));
  EXPECT_TRUE(tinted_low);
  EXPECT_FALSE(tinted_high);
  EXPECT_GT(run.count("ui: image DamageArrow"), 0);
  EXPECT_LT(run.count("ui: image DamageArrow"), run.count("ui: text KillCount \"0 / 1\""));  // 0.5 s a hit
}

TEST_F(LevelPlayTest, TheKillCountModePlaysMyGameManagersSavedLevel) {
  GameRun run =
      runner_.run(no_full_screen_ads() + "wait 1\ntap Modes\nwait 1\ntap KillCount\nwait 6\ndump-ui\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_EQ(run.report["scenes"].size(), 2u);
  EXPECT_EQ(run.report["scenes"][1]["name"], "gameplay");
  ASSERT_EQ(run.report["levels"].size(), 1u);
  EXPECT_EQ(run.report["levels"][0]["manager"], "MyGameManager");
  EXPECT_EQ(run.report["levels"][0]["level"], 0);
  EXPECT_EQ(run.report["levels"][0]["outcome"], "none");
  // MyGameManager's controls, not GameManager's.
  EXPECT_TRUE(run.logged("ui: panel PlayPanal"));
  EXPECT_TRUE(run.logged("ui: button Pausebtn interactable"));
  EXPECT_FALSE(run.logged("ui: panel TouchControls"));
  EXPECT_TRUE(run.lines_starting("LevelIndex").empty());
  // Its objective and its kills against the two that win.
  EXPECT_EQ(run.report["levels"][0]["objective"], "Kill 2 of the 3 guards.");
  EXPECT_TRUE(run.logged("ui: text KillLabel \"kills\""));
  EXPECT_TRUE(run.logged("ui: text KillCount \"0 / 2\""));
}

TEST_F(LevelPlayTest, TheArcadeScoresATappedPlanetAndLogsGameoverWhenOneLands) {
  GameRun run =
      runner_.run(no_full_screen_ads() +
                      "wait 1\ntap Modes\nwait 1\ntap Arcade\nwait 3\ntap-object Planet\nwait 12\ntap Menu\nwait 1\n",
                  {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json& scenes = run.report["scenes"];
  ASSERT_EQ(scenes.size(), 3u);
  EXPECT_EQ(scenes[1],
            (json{{"name", "arcade"}, {"index", 5}, {"mode", "single"}, {"real_time", scenes[1]["real_time"]}}));
  EXPECT_EQ(scenes[2]["name"], "menu");
  const double tapped = run.time_of("1");
  EXPECT_GT(tapped, scenes[1]["real_time"].get<double>());
  const double over = run.time_of("Gameover");
  EXPECT_GT(over, tapped);
  EXPECT_FALSE(run.logged("script: Planet is not on screen"));
  EXPECT_TRUE(run.report["levels"].empty());
}

TEST_F(LevelPlayTest, PlayerCommandsCheckTheirArgumentsBeforeTheFirstFrame) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"move 2 0 1", "script line 1: move: needs FORWARD RIGHT SECONDS"},
      {"move 1 0", "script line 1: move: needs FORWARD RIGHT SECONDS"},
      {"turn 10", "script line 1: turn: needs YAW PITCH"},
      {"aim-at", "script line 1: aim-at: needs the name of an object"},
      {"fire now", "script line 1: fire: takes no argument"},
      {"tap-object", "script line 1: tap-object: needs the name of an object"},
  };
  for (const auto& [script, error] : cases) {
    GameRun run = runner_.run(script + "\n", {"--fresh"});
    EXPECT_EQ(run.exit_code, 1) << script;
    EXPECT_NE(run.stderr_text.find(error), std::string::npos) << run.stderr_text;
  }
  // Outside the gameplay scene there is no player to command.
  GameRun menu =
      runner_.run(no_full_screen_ads() + "move 1 0 0.5\nfire\naim-at Enemy\ntap-object Nothing\n", {"--fresh"});
  ASSERT_EQ(menu.exit_code, 0) << menu.stderr_text;
  EXPECT_EQ(menu.count("script: no player"), 3);
  EXPECT_TRUE(menu.logged("script: no object Nothing"));
}

}  // namespace
}  // namespace fps::e2e
