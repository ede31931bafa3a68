// What the player hears, as the headless log tells it ("audio: play <clip>"): the menu's
// music and clicks, the shot, the hit, the enemy's death and the win of level 1, the hurt
// and the fail of dying in it; every clip played has its file in the build's sound set; and
// the audio lines of the menu stay letter for letter what they were.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

// Into level 1 with no full-screen ad in front of it, its objective read and closed.
const std::string kIntoLevel1 = no_full_screen_ads() + "tap Play\nwait 1\ntap Level1\nwait 6\nwait 3\ntap Okkobj\n";
constexpr char kPlay[] = "audio: play ";

// The clips played, in order.
std::vector<std::string> played(const GameRun& run) {
  std::vector<std::string> clips;
  for (const std::string& line : run.lines_starting(kPlay)) clips.push_back(line.substr(std::string(kPlay).size()));
  return clips;
}

// Every clip played names a sound of assets/sounds/sounds.txt whose file the build made.
void expect_in_the_sound_set(const GameRun& run) {
  std::set<std::string> listed;
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/assets/sounds/sounds.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line.substr(0, line.find('#')));
    std::string name;
    if (fields >> name) listed.insert(name);
  }
  const std::string folder = std::string(FPS_BIN_DIR) + "/../StreamingAssets/sounds/";
  for (const std::string& clip : played(run)) {
    EXPECT_TRUE(listed.count(clip)) << clip;
    EXPECT_TRUE(std::filesystem::exists(folder + clip + ".wav")) << clip;
  }
}

// Where a line stands in the log: the first (or last) line equal to `text`; -1 for none.
long first_line(const GameRun& run, const std::string& text) {
  for (std::size_t i = 0; i < run.log.size(); ++i) {
    if (run.log[i].text == text) return static_cast<long>(i);
  }
  return -1;
}
long last_line(const GameRun& run, const std::string& text) {
  for (std::size_t i = run.log.size(); i-- > 0;) {
    if (run.log[i].text == text) return static_cast<long>(i);
  }
  return -1;
}

class GameSoundsTest : public ::testing::Test {
 protected:
  GameRunner runner_;
};

TEST_F(GameSoundsTest, ALevelWonSoundsItsShotsHitsTheDeathAndTheWin) {
  GameRun run = runner_.run(kIntoLevel1 +
                                "move 1 0 1\n"
                                "aim-at Enemy\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 1\n",
                            {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_TRUE(run.logged("level run: GameManager level 1 won, 1 kills"));
  // The music starts with the menu, once, before the first click.
  EXPECT_EQ(run.count("audio: play music"), 1);
  EXPECT_LT(first_line(run, "audio: play music"), first_line(run, "audio: play click"));
  EXPECT_GE(run.count("audio: play click"), 2);  // "Play" and "Level1"
  // Four shots, four hits on the guard, one death, one win, in that order.
  EXPECT_EQ(run.count("audio: play shot"), 4);
  EXPECT_EQ(run.count("audio: play hit"), 4);
  EXPECT_EQ(run.count("audio: play death"), 1);
  EXPECT_EQ(run.count("audio: play win"), 1);
  EXPECT_LT(first_line(run, "audio: play shot"), first_line(run, "audio: play hit"));
  EXPECT_LT(last_line(run, "audio: play shot"), first_line(run, "audio: play death"));
  EXPECT_LT(first_line(run, "audio: play death"), first_line(run, "audio: play win"));
  // Every shot the guard took at the player hurt.
  EXPECT_EQ(run.count("audio: play hurt"), static_cast<int>(run.lines_starting("player: hit ").size()));
  expect_in_the_sound_set(run);
}

TEST_F(GameSoundsTest, DyingSoundsEveryHitTakenAndTheFail) {
  GameRun run = runner_.run(kIntoLevel1 + "move 1 0 1\nwait 230\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  ASSERT_TRUE(run.logged("player: dead"));
  const int hits = static_cast<int>(run.lines_starting("player: hit ").size());
  EXPECT_GT(hits, 0);
  EXPECT_EQ(run.count("audio: play hurt"), hits);   // one a hit taken
  EXPECT_GE(run.count("audio: play rifle"), hits);  // the guard's gun, hit or miss
  EXPECT_EQ(run.count("audio: play fail"), 1);
  EXPECT_GT(first_line(run, "audio: play fail"), first_line(run, "player: dead"));
  EXPECT_EQ(run.count("audio: play win"), 0);
  expect_in_the_sound_set(run);
}

TEST_F(GameSoundsTest, TheMenusAudioLinesAreTheRuntimesOwnLetterForLetter) {
  GameRun run = runner_.run("wait 1\ntap Settings\nwait 1\ntap Onn\nwait 1\ntap Off\nwait 1\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  std::vector<std::string> audio;
  for (const LogLine& line : run.log) {
    if (line.text.starts_with("audio: ")) audio.push_back(line.text);
  }
  // A click while the sound is off is still played (and waits in the pause).
  EXPECT_EQ(audio, (std::vector<std::string>{"audio: play music", "audio: play click", "audio: play click",
                                             "audio: pause on", "audio: play click", "audio: pause off"}));
}

}  // namespace
}  // namespace fps::e2e
