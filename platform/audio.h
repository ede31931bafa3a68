#pragma once
// Audio: clips, sources that play them, and the global audio pause.
//
// Headless nothing is heard: a play is recorded and logged ("audio: play <clip>"), and a
// source counts as playing until its clip's length has passed on the audio clock. The audio
// clock is the runtime's real clock, stopped while the global audio pause is on, so a paused
// sound resumes where it stood.

#include <string>
#include <vector>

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
  // Plays `clip` when the source starts: once, in the frame after it first goes live (a
  // source made hidden waits until it is shown), as a hit effect or a dead body sounds.
  bool play_on_start = false;

  // Plays `clip` from its start (a clip already playing restarts).
  void play();
  // Plays `one_shot` once beside whatever plays; several may overlap.
  void play_one_shot(const AudioClip& one_shot, float volume_scale = 1);
  void stop();
  // Whether `clip` is playing (a looping clip until stopped). One-shots do not count. A
  // paused sound still counts as playing: it goes on when the pause ends.
  bool is_playing() const;
  // How many one-shots of this source are still sounding.
  int one_shots_playing() const;

  // A source plays only while enabled on a shown object; hiding or disabling it stops it.

 protected:
  void on_started() override;
  void on_disabled() override;

 private:
  bool playing_ = false;
  double started_at_ = 0;              // audio clock at play()
  std::vector<double> one_shot_ends_;  // audio clock at which each one-shot ends
};

// The global audio pause: while on, every source is silent and the audio clock stands.
// A change is logged as "audio: pause on|off".
void set_audio_paused(bool paused);
bool audio_paused();

}  // namespace fps
