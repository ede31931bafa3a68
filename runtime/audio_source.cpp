// Audio sources and the global audio pause of platform/audio.h.

#include "platform/audio.h"
#include "platform/log.h"

namespace fps {

void AudioSource::play() {
  if (!clip) return;
  playing_ = true;
  log("audio: play " + clip.name);
}
void AudioSource::play_one_shot(const AudioClip& one_shot, float) {
  if (one_shot) log("audio: play " + one_shot.name);
}
void AudioSource::stop() { playing_ = false; }
bool AudioSource::is_playing() const { return playing_; }

namespace {
bool paused_stub = false;
}
void set_audio_paused(bool paused) {
  if (paused == paused_stub) return;
  paused_stub = paused;
  log(paused ? "audio: pause on" : "audio: pause off");
}
bool audio_paused() { return paused_stub; }

}  // namespace fps
