// Fingers through the real binary: three fingers hold the move stick, the look pad and the
// fire button of level 1 at once; lifting each ends only its gesture. And the finger
// commands' own checks: a finger down twice, moved or lifted while not down.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "tests/e2e/game_process.h"

namespace fps::e2e {
namespace {

// From the menu into menu level 1; the gameplay scene stands 5 s later.
// Into level 1 with its objective read and closed; no full-screen ad comes in front of it.
const std::string kIntoLevel1 = no_full_screen_ads() + "tap Play\nwait 1\ntap Level1\nwait 6\nwait 3\ntap Okkobj\n";

struct PlayerLine {
  float x = 0, y = 0, z = 0, yaw = 0, pitch = 0, health = 0;
};

// The n-th "player: at ..." line of the run.
PlayerLine player_line(const GameRun& run, std::size_t n) {
  const std::vector<std::string> lines = run.lines_starting("player: at ");
  PlayerLine p;
  if (n >= lines.size()) {
    ADD_FAILURE() << "no player line " << n;
    return p;
  }
  EXPECT_EQ(std::sscanf(lines[n].c_str(), "player: at %f %f %f yaw %f pitch %f health %f", &p.x, &p.y, &p.z, &p.yaw,
                        &p.pitch, &p.health),
            6)
      << lines[n];
  return p;
}

TEST(TouchPlay, ThreeFingersWalkLookAndFireAtOnceAndEachLiftEndsItsOwn) {
  GameRunner runner;
  // Reference points of the gameplay controls: the stick's centre, the look pad's, fire's.
  GameRun run = runner.run(kIntoLevel1 +
                               "dump-player\n"
                               "touch-down 0 160 160\n"
                               "touch-down 1 940 300\n"
                               "touch-down 2 1160 140\n"
                               "touch-move 0 160 270\n"  // the stick pushed fully forward
                               "touch-move 1 980 260\n"  // 40 right, 40 down: 10 degrees each way
                               "wait 1\n"
                               "dump-player\n"
                               "touch-up 2\n"  // fire ends; walking and looking go on
                               "wait 0.5\n"
                               "dump-player\n"
                               "touch-up 0\n"             // the walk ends
                               "touch-move 1 1020 260\n"  // still looking: 10 degrees more
                               "wait 0.5\n"
                               "dump-player\n"
                               "touch-up 1\n"
                               "wait 0.2\n"
                               "dump-player\n",
                           {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_TRUE(run.lines_starting("script: no finger").empty());
  EXPECT_TRUE(run.lines_starting("script: finger").empty());
  const PlayerLine start = player_line(run, 0);
  const PlayerLine held = player_line(run, 1);
  const PlayerLine fire_lifted = player_line(run, 2);
  const PlayerLine stick_lifted = player_line(run, 3);
  const PlayerLine all_lifted = player_line(run, 4);
  // All three at once: turned, walked, fired.
  EXPECT_NEAR(held.yaw - start.yaw, 10, 0.2);
  EXPECT_NEAR(held.pitch - start.pitch, -10, 0.2);
  auto walked = [](const PlayerLine& a, const PlayerLine& b) { return std::hypot(b.x - a.x, b.z - a.z); };
  EXPECT_GT(walked(start, held), 1.5);
  // Without the fire finger the walk goes on; without the stick finger it stops.
  EXPECT_GT(walked(held, fire_lifted), 0.8);
  EXPECT_LT(walked(fire_lifted, stick_lifted), 0.5);  // the frames after the lift only
  EXPECT_NEAR(stick_lifted.yaw - fire_lifted.yaw, 10, 0.2);
  EXPECT_EQ(walked(stick_lifted, all_lifted), 0);
  ASSERT_EQ(run.report["levels"].size(), 1u);
  // Held for a second at one shot per 0.1 s, and nothing after the finger lifted: the shots
  // fired stayed the same from that moment (the guard may have been hit on the way).
  const int shots = run.report["levels"][0]["shots_fired"].get<int>();
  EXPECT_GE(shots, 9);
  EXPECT_LE(shots, 13);
}

TEST(TouchPlay, FingerCommandsSayWhenAFingerIsNotWhereTheyExpect) {
  GameRunner runner;
  GameRun run = runner.run(
      "touch-down 3 600 600\ntouch-down 3 600 600\ntouch-move 4 1 1\ntouch-up 4\ntouch-up 3\n"
      "touch-up 3\n",
      {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  EXPECT_EQ(run.count("script: finger 3 is down"), 1);
  EXPECT_EQ(run.count("script: no finger 4"), 2);
  EXPECT_EQ(run.count("script: no finger 3"), 1);
}

}  // namespace
}  // namespace fps::e2e
