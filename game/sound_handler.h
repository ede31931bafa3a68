#pragma once
// The app-wide sound player: the first one started stays for the whole process (later
// copies brought in by a scene load destroy themselves), one audio source per sound.

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/process_static.h"

namespace fps {

class SoundHandler : public Component {
 public:
  // The live handler; registered when started, not when created.
  static inline ProcessStatic<Ref<SoundHandler>> SoundInstance;

  Ref<AudioSource> btn;       // button click
  Ref<AudioSource> mainS;     // background music
  Ref<AudioSource> SpinS;     // spin sound
  Ref<AudioSource> FailS;     // level-failed sound
  Ref<AudioSource> WinSound;  // level-complete sound

  // Each plays its source's clip from the start (an unset source is skipped).
  void ButtonSound();
  void MainSound();
  void SpinSound();
  void WinSoundplay();
  void FailPlay();
  // Music volume: 0.5 for gameplay, 1 for the menus; it stays across scenes.
  void GamePlayMain();
  void MianMenuMain();

 protected:
  void on_started() override;
};

}  // namespace fps
