/*
 * Keeps the list of sounding voices and sums them into the output buffer. update() turns new
 * entries of the play record into voices, drops the finished ones and copies source volumes; mix()
 * then advances each voice by the frames it writes. Both change voices_ with no lock here, so the
 * caller must keep them from overlapping.
 */
#include "render/sound_mixer.h"

#include <algorithm>

#include "runtime/audio_system.h"

namespace fps::render {

void SoundMixer::update(const AudioSystem& audio, const ClipFinder& find) {
  const std::vector<AudioPlay>& plays = audio.plays();
  std::vector<Voice> started;
  for (; seen_ < plays.size(); ++seen_) {
    const AudioPlay& play = plays[seen_];
    Voice voice;
    voice.samples = find(play.clip);
    voice.loop = play.loop;
    voice.one_shot = play.one_shot;
    voice.source = play.source_ref;
    AudioSource* source = play.source_ref.get();
    voice.volume = source ? source->volume : play.volume;
    // Dividing the source's volume out lets the one-shot follow it later: a play at 0.4 from a
    // source at 0.5 gets scale 0.8, and sounds at 0.2 once the source drops to 0.25.
    voice.scale = play.one_shot && source && source->volume > 0 ? play.volume / source->volume : 1;
    started.push_back(std::move(voice));
  }
  // Paused by the game, or held while a full-screen ad covers the app.
  paused_ = audio.silent();
  // A source's own play ends when it stops or plays again; one-shots run out by themselves.
  std::erase_if(voices_, [&](const Voice& voice) {
    if (voice.position >= voice.samples->size() && !voice.loop) return true;
    if (voice.one_shot) return false;
    AudioSource* source = voice.source.get();
    if (source == nullptr || !source->is_playing()) return true;
    return std::any_of(started.begin(), started.end(),
                       [&](const Voice& next) { return !next.one_shot && next.source.get() == source; });
  });
  for (Voice& voice : voices_) {
    if (AudioSource* source = voice.source.get()) voice.volume = source->volume;
  }
  for (Voice& voice : started) {
    // Dropped after the erase above, so a play without samples still ends its source's old voice.
    // mix() relies on this: it dereferences samples and wraps loops to index 0.
    if (voice.samples && !voice.samples->empty()) voices_.push_back(std::move(voice));
  }
}

void SoundMixer::mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  if (paused_) return;  // the pause holds every voice where it stands
  for (Voice& voice : voices_) {
    const std::vector<float>& samples = *voice.samples;
    const float gain = std::clamp(voice.volume, 0.0f, 1.0f) * std::clamp(voice.scale, 0.0f, 1.0f) * kMasterGain;
    for (int i = 0; i < frames; ++i) {
      if (voice.position >= samples.size()) {
        if (!voice.loop) break;
        voice.position = 0;
      }
      out[i] += gain * samples[voice.position++];
    }
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace fps::render
