#pragma once
// What the player is told of a level and when: its objective when it starts, the victory
// banner when it is won. The gameplay scene builds a LevelInfo on every level root and one
// LevelGoals, which finds the root the playing manager showed and starts GameManager's own
// routines with that level's data: setobjective (time frozen while it types, until "OK")
// and levelcomp at a win of either manager.

#include <string>
#include <vector>

#include "game/game_manager.h"
#include "game/my_game_manager.h"
#include "platform/engine.h"
#include "platform/routines.h"

namespace fps::app {

// A level's data that the player sees, on its root object.
class LevelInfo : public Component {
 public:
  std::string objective;  // may be empty: no objective panel
  int enemies = 0;        // enemies the level holds
};

// The LevelInfo of the first shown root among `levels`, or nullptr.
const LevelInfo* shown_level(const std::vector<Ref<SceneObject>>& levels);

class LevelGoals : public Component {
 public:
  Ref<GameManager> game;       // owns the objective panel and the victory banner
  Ref<MyGameManager> my_game;  // its complete panel is a win too

  // The playing level's data once the managers placed it; nullptr before or without one.
  const LevelInfo* level() const;

 protected:
  void on_started() override;
  void on_frame() override;

 private:
  Routine start_objective();
  bool banner_started_ = false;
};

}  // namespace fps::app
