#pragma once
// Audio: clips, sources that play them, and the global audio pause.
//
// Headless nothing is heard: a play is recorded and logged ("audio: play <clip>"), and a
// source counts as playing until its clip's length has passed on the audio clock. The audio
// clock is the runtime's real clock, stopped while the global audio pause is on, so a paused
// sound resumes where it stood.

#include <string>

#include "platform/engine.h"

namespace fps {

struct AudioClip {
  std::string name;
  float length = 1;  // seconds
  explicit operator bool() const { return !name.empty(); }
};

class AudioSource : public Component {
 public:
  AudioClip clip;
  float volume = 1;  // 0..1
  bool loop = false;

  // Plays `clip` from its start (a clip already playing restarts).
  void play();
  // Plays `one_shot` once beside whatever plays; several may overlap.
  void play_one_shot(const AudioClip& one_shot, float volume_scale = 1);
  void stop();
  // Whether `clip` is playing (a looping clip until stopped).
  bool is_playing() const;

 private:
  bool playing_ = false;
  double started_at_ = 0;  // audio clock at play()
};

// The global audio pause: while on, every source is silent and the audio clock stands.
// A change is logged as "audio: pause on|off".
void set_audio_paused(bool paused);
bool audio_paused();

}  // namespace fps
