#pragma once
// Level manager of the levels chosen in the main menu ("LevelIndex"): places the player,
// activates the level, runs the in-level menu, the objective panel and the end panels, pays
// the cash reward and unlocks the next level.

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/process_static.h"
#include "platform/routines.h"
#include "platform/ui.h"

namespace fps {

class GameManager : public Component {
 public:
  static inline ProcessStatic<Ref<GameManager>> Instance;  // the first live manager
  static inline ProcessStatic<int> LevelIndex{0};          // level number read at start

  std::vector<Ref<SceneObject>> Levels;            // root object per level number
  std::vector<Ref<SceneObject>> currentpositions;  // start point per level number
  Ref<SceneObject> Player;                         // the player body placed at the start point
  Ref<SceneObject> touchcontrols;                  // on-screen touch controls
  Ref<SceneObject> pausepanel;                     // pause menu
  Ref<SceneObject> levevcompletee;                 // level-complete panel
  Ref<SceneObject> levelfaile;                     // level-failed panel
  Ref<SceneObject> victorylevelcomp;               // victory banner of levelcomp()
  Ref<SceneObject> ObjMenu;                        // objective panel
  Ref<Text> objtext;                               // objective text inside ObjMenu
  bool CompleteFlag = false;                       // the cash reward of this run was paid

  // In-level menu: "Menu", "Next", "Pause", "Restart", "Resume"; other texts do nothing.
  void menugame(const std::string& btn);
  // The level is won: complete panel, frozen time, reward once per run, unlock. Only the
  // first call of a run acts: an empty enemy container calls it every frame, and a repeat
  // in the frame of "Next" would freeze time again as the next run loads.
  void levelcomplete();
  bool completed() const { return completed_; }
  // The level is lost: failed panel, frozen time, sound paused, failure moment.
  void levelfail();
  // Types `str` into objtext, one character per 0.1 s of real time, with time frozen.
  // Start it with start_routine(setobjective(text)).
  Routine setobjective(std::string str);
  // Closes the objective panel and lets time run again.
  void Okkobj();
  // Shows the victory banner, then waits 2 s of game time.
  Routine levelcomp();
  // Loads the scene named "msgscene" (the time scale stays as it is).
  void newscene();

  static constexpr float kTypingInterval = 0.1f;  // real seconds per objective character
  static constexpr float kVictoryBannerTime = 2;  // game seconds

 protected:
  void on_created() override;  // registers as Instance unless a live one exists
  void on_started() override;  // reads "LevelIndex", places the player, activates the level

 private:
  bool completed_ = false;  // levelcomplete() ran in this run
};

}  // namespace fps
