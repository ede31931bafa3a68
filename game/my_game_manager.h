#pragma once
// Level manager of the first-person levels numbered by "CurLevelNo" (0 to 9): counts kills
// against the level's total, ends the level on completion or the player's death, and runs
// the play, pause, complete and failed panels of the first-person HUD.

#include <vector>

#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class MyGameManager : public Component {
 public:
  static inline ProcessStatic<Ref<MyGameManager>> instance;  // the first live manager

  std::vector<Ref<SceneObject>> Positions;  // start point per level number
  std::vector<Ref<SceneObject>> Levels;     // root object per level number
  Ref<SceneObject> Player;                  // the player body
  Ref<SceneObject> PlayPanal;               // in-play HUD panel
  Ref<SceneObject> PausePanal;              // pause panel
  Ref<SceneObject> Completeedpnl;           // level-complete panel
  Ref<SceneObject> Failedpnl;               // level-failed panel
  Ref<SceneObject> FPSCanvus;               // the first-person kit's HUD canvas
  std::vector<int> TotalEnemies;            // kills that complete each level, by level number
  int crlvl = 0;                            // current level number
  int Total = 0;                            // kills needed in the current level
  int KilledEnemies = 0;                    // kills so far in this run
  bool OverGame = false;                    // the level has ended (won or lost); enemies stop acting

  // The level is lost (the kit's death fade ends here).
  void LevelFailed();
  void Fali();  // same as LevelFailed()
  // Runs LevelCompleted() after 0.5 s of game time (postponed while time is frozen).
  void Compl();
  // The level is won: win sound, frozen time, "LevelNo", complete panel.
  void LevelCompleted();
  // Places the player at the current level's start point and activates the level.
  void StartingLeve();
  // Panel buttons; each plays the button sound first.
  void Pausebtn();
  void resumebtn();
  void Restartbtn();
  void MainMenubtn();
  void Nextbtn();

  static constexpr float kCompletionDelay = 0.5f;  // game seconds

 protected:
  void on_started() override;  // gameplay music, registration, level number and placement
};

}  // namespace fps
