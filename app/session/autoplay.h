#pragma once
// The auto-player: a bot that plays the game through what a person uses and nothing else:
// taps on buttons by name, the player's walk, turn, aim and fire (the entry points the
// script commands use) and closing ads. It reads the screen (live buttons, what ad is up)
// and the scene (where the player and the enemies stand, the navigation mesh's paths) but
// never calls a game component.
//
// What it does, one decision at a time:
//   title / message scene  taps "Play" / "Menu" on the way into the menu
//   menu                   opens the level page (or the mode page) and picks the level
//                          asked for, else the highest one unlocked; the arcade on the mode page
//   gameplay               walks towards the nearest enemy along the mesh's path (straight,
//                          turning away from walls, without a mesh), aims and fires when it
//                          sees it, reads the objective as it types and taps its "OK" once
//                          it is whole, pauses now and then, and on an end panel goes on to the next level after a win
//                          (the kill-count mode's "Nextbtn"; the menu's level page for the levels mode, whose "Next"
//                          replays the chosen level), "Restart" after a loss
//   arcade                 taps the planets, then back to the menu
//   any full-screen ad     closed a few seconds after it appears
// A level run that neither wins nor fails within kRunLimit seconds is left through the pause
// page, and counts as a run.

#include <cstdint>
#include <optional>
#include <string>

#include "app/session/script.h"
#include "platform/engine.h"
#include "platform/math.h"

namespace fps {
class FpsPlayer;
}  // namespace fps

namespace fps::app {

class Session;

enum class AutoplayMode { Levels, KillCount, Arcade };
// "levels", "kill-count", "arcade"; nothing for any other word.
std::optional<AutoplayMode> autoplay_mode_from_name(const std::string& name);

struct AutoplaySetup {
  AutoplayMode mode = AutoplayMode::Levels;
  int runs = 0;              // level runs to play; 0: until the session ends
  std::optional<int> level;  // the level to pick in the menu; empty: the highest unlocked
  // A naive player, to measure the difficulty against: it walks straight at the nearest
  // enemy and fires at it all the way, seen or not, never stopping or taking cover.
  bool naive = false;
};

class AutoPlayer {
 public:
  // `commands` gives the ad commands (close-ad); both must outlive the player.
  AutoPlayer(Session& session, const CommandTable& commands, AutoplaySetup setup);

  // Plays until the runs are done or the session ends.
  void play_until_done();
  // Plays until the real clock reaches `until` (or the session ends); idles once done.
  void play_until(double until);
  // One decision and its action: runs at least one frame.
  void tick();

  bool done() const { return setup_.runs > 0 && runs_finished_ >= setup_.runs; }

  static constexpr double kAdSeconds = 3;    // an ad (or the house card) is closed this long after it appears
  static constexpr double kPauseEvery = 45;  // real seconds of play between pauses
  static constexpr double kRunLimit = 150;   // real seconds before a run is given up

 private:
  bool tap_if_live(const std::string& name);
  // A full-screen ad or the house card is up: waits, then closes it (the card through its
  // back key, never by tapping its picture). False when neither is up.
  bool close_ad_when_due();
  void in_menu();
  void in_gameplay();
  void in_arcade();
  void fight();
  void charge(FpsPlayer& player, const Ref<SceneObject>& target);
  void end_run(const char* button);

  Session& session_;
  const CommandTable& commands_;
  AutoplaySetup setup_;
  int runs_finished_ = 0;
  double run_started_ = -1;  // real clock when the current run's gameplay scene was seen
  double last_pause_ = 0;
  double arcade_started_ = -1;
  Vec3 last_position_{};
  double last_moved_ = 0;  // real clock when the player last got anywhere
  int unstick_turns_ = 0;
  double house_card_since_ = -1;  // real clock when the house card was first seen up
  std::string objective_seen_;    // the objective as last read, while it types
};

// Adds "autoplay on|off" to `table`: from "on" until "off", the script's waits are played
// by `*player` (set before the script runs).
void add_autoplay_command(CommandTable& table, AutoPlayer** player);

}  // namespace fps::app
