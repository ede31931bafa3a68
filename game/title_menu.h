#pragma once
// The title scene's menu: play (the first time in a process after a 20 s loading wait), the
// two store pages, and exit with its confirmation dialog. Every button plays a click sound
// through the audio source on the menu's own object.

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class MainMenusssss : public Component {
 public:
  static inline ProcessStatic<bool> firstcheck{false};  // the first play of the process happened

  Ref<SceneObject> dialogexit;  // exit confirmation dialog
  Ref<SceneObject> btplay;
  Ref<SceneObject> btmoreapps;
  Ref<SceneObject> btrateus;
  Ref<SceneObject> btexit;
  Ref<SceneObject> loading;  // loading indicator of the first play
  AudioClip buttonSound;     // click sound, played one-shot

  void Play();
  void MoreApps();
  void RateUs();
  void Exit();
  void ButtonYes();
  void ButtonNo();
  // Shows the four title buttons (for a scene animation that reveals them); no sound.
  void showbutton();
  // Loads the next scene of the build order; no sound.
  void playnextscene();

  static constexpr float kFirstPlayDelay = 20;  // game seconds

 private:
  void click();
  void show_title_buttons(bool shown);
};

}  // namespace fps
