#pragma once
// What the session report says of each level run (a load of the gameplay scene): the
// manager that played, the level and its objective, its first outcome, kills, the player's shots and the
// hits it took, and the cash after. A LevelRunRecorder in the gameplay scene keeps its run's
// record up to date every frame in a list of the process, which the report reads.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/scenes/level_goals.h"
#include "app/scenes/play_mode.h"
#include "game/game_manager.h"
#include "game/my_game_manager.h"
#include "platform/engine.h"
#include "platform/fpskit.h"
#include "platform/process_static.h"

namespace fps::app {

struct LevelRunRecord {
  std::string manager;  // "GameManager" or "MyGameManager"
  int level = 0;
  std::string objective;         // what the level file says wins it ("" without one)
  std::string outcome = "none";  // "won", "failed" or "none"
  int kills = 0;
  int shots_fired = 0;
  int hits_taken = 0;
  int cash = 0;         // "Total_Cash" after the run (so far)
  double started = 0;   // real clock of the run's first frame
  double duration = 0;  // real seconds until its outcome (so far, while "none")
};

// "levels" for the level-selection mode, "kill-count" for MyGameManager's.
inline const char* mode_name(PlayMode mode) { return mode == PlayMode::Menu ? "levels" : "kill-count"; }

inline ProcessStatic<std::vector<LevelRunRecord>> level_runs;

class LevelRunRecorder : public Component {
 public:
  PlayMode mode = PlayMode::Menu;
  Ref<GameManager> game;
  Ref<MyGameManager> my_game;
  Ref<FpsPlayer> player;
  Ref<FpsWeapon> weapon;
  Ref<LevelGoals> goals;  // the playing level's data

 protected:
  // Started after both managers, so the level number they read is there.
  void on_started() override;
  void on_frame() override;

 private:
  void update();
  int index_ = -1;
};

// The report's "levels": one object per run, in order.
nlohmann::json levels_section(const std::vector<LevelRunRecord>& runs);

}  // namespace fps::app
