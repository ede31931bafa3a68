// Audio sources of platform/audio.h, played on the running runtime's audio clock.

#include <algorithm>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/time.h"
#include "runtime/audio_system.h"

namespace fps {
namespace {

// A source plays only while its switch is on and its object is shown. Checked this way
// rather than by liveness, so a neighbour's on_created may already play it.
bool can_play(const AudioSource& source) { return source.enabled() && source.object().active_in_hierarchy(); }

AudioPlay play_record(AudioSource& source, const AudioClip& clip, float volume, bool one_shot) {
  AudioSystem& audio = current_audio();
  AudioPlay play;
  play.frame = frame_count();
  play.real_time = real_time();
  play.audio_time = audio.clock();
  play.clip = clip.name;
  play.length = clip.length;
  play.source = source.object().name;
  play.source_ref = source.self<AudioSource>();
  play.volume = volume;
  play.one_shot = one_shot;
  play.loop = !one_shot && source.loop;
  return play;
}

}  // namespace

void AudioSource::play() {
  if (!clip) return;  // nothing to play, as with a source that has no clip set
  if (!can_play(*this)) {
    log("audio: " + object().name + " is not active, " + clip.name + " not played");
    return;
  }
  playing_ = true;
  started_at_ = current_audio().clock();
  log("audio: play " + clip.name);
  current_audio().record(play_record(*this, clip, volume, false));
}

void AudioSource::play_one_shot(const AudioClip& one_shot, float volume_scale) {
  if (!one_shot) return;
  if (!can_play(*this)) {
    log("audio: " + object().name + " is not active, " + one_shot.name + " not played");
    return;
  }
  double now = current_audio().clock();
  // Forget the one-shots that are over, so the list holds only what still sounds.
  std::erase_if(one_shot_ends_, [now](double end) { return end <= now; });
  one_shot_ends_.push_back(now + std::max(0.0f, one_shot.length));
  log("audio: play " + one_shot.name);
  current_audio().record(play_record(*this, one_shot, volume * volume_scale, true));
}

void AudioSource::stop() {
  playing_ = false;
  one_shot_ends_.clear();
}

bool AudioSource::is_playing() const {
  if (!playing_) return false;
  if (loop) return true;
  return current_audio().clock() - started_at_ < clip.length;
}

int AudioSource::one_shots_playing() const {
  double now = current_audio().clock();
  return static_cast<int>(
      std::count_if(one_shot_ends_.begin(), one_shot_ends_.end(), [now](double end) { return end > now; }));
}

void AudioSource::on_started() {
  if (play_on_start) play();
}

void AudioSource::on_disabled() { stop(); }

}  // namespace fps
