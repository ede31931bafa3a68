#pragma once
// The game's sounds: every clip a scene gives an audio source, each named after what the
// player hears it for. In a window the backend plays <streaming assets>/sounds/<clip>.wav,
// synthesised at build time from assets/sounds/sounds.txt (same names, same lengths);
// headless every play is the log line "audio: play <clip>".
//
// Beside the clips, the scene wiring that starts two of them: the menu music (the sound
// handler's MainSound, started by the menu scene) and the win of a menu level (GameManager
// shows its complete panel; the panel asks the sound handler for the win sound).

#include <string>
#include <vector>

#include "game/sound_handler.h"
#include "platform/audio.h"
#include "platform/engine.h"

namespace fps::app {

struct GameSound {
  std::string heard_for;  // what the player hears it for
  AudioClip clip;
};

// Every sound of the game, in the order of assets/sounds/sounds.txt.
const std::vector<GameSound>& game_sounds();
// The clip heard for `heard_for` (a name of game_sounds(): "click", "music", "spin", "win",
// "fail", "shot", "rifle", "hit", "death", "hurt"); aborts on any other name, which is a
// mistake in a scene builder.
AudioClip game_sound(const std::string& heard_for);

// Starts the sound handler's music (MainSound) when the scene starts, unless it plays
// already: a return to the menu goes on with the music where it is.
class MenuMusic : public Component {
 protected:
  void on_started() override;
};

// Calls one operation of the sound handler whenever its object is shown (when a handler is
// registered): an end panel that sounds as it appears.
class SoundOnShow : public Component {
 public:
  void (SoundHandler::*cue)() = nullptr;

 protected:
  void on_enabled() override;
};

}  // namespace fps::app
