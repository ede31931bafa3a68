#pragma once
// AudioSystem: the runtime's side of audio. Headless nothing is heard, so it keeps the audio
// clock, the global audio pause, and a record of every play for whoever presents sound (the
// window backend) or reports on it (the session report).

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace fps {

// One play of a clip, as it was started.
struct AudioPlay {
  long frame = 0;         // the frame it started in
  double real_time = 0;   // the runtime's real clock then
  double audio_time = 0;  // the audio clock then (stands while audio is paused)
  std::string clip;
  float length = 0;             // seconds
  std::string source;           // name of the source's object
  Ref<AudioSource> source_ref;  // the source itself (its volume may change while it plays)
  float volume = 1;             // the source's volume times the one-shot's scale, at the start
  bool one_shot = false;
  bool loop = false;
};

class AudioSystem {
 public:
  // Seconds of real time, stopped while audio is paused.
  double clock() const { return clock_; }
  bool paused() const { return paused_; }
  // Logs "audio: pause on|off" when the state changes, nothing otherwise.
  void set_paused(bool paused);

  // Called by the runtime once per frame with its real clock.
  void advance(double real_time);
  // Called instead of advance() while another activity covers the app: the audio clock
  // stands and nothing is heard, as if paused, without touching the game's own pause.
  void hold(double real_time);
  // Whether sound is silent now: paused by the game, or the app is covered.
  bool silent() const { return paused_ || held_; }

  void record(AudioPlay play) { plays_.push_back(std::move(play)); }
  // Every play since the runtime started, oldest first.
  const std::vector<AudioPlay>& plays() const { return plays_; }

 private:
  double clock_ = 0;
  double last_real_time_ = 0;
  bool paused_ = false;
  bool held_ = false;
  std::vector<AudioPlay> plays_;
};

// The audio system of the running runtime.
AudioSystem& current_audio();

}  // namespace fps
