#pragma once
// The mixer of the window's sound, fed from the runtime's record of plays (no SDL here: the
// device that pulls its samples is render/sound_player.h).
//
// Every play becomes a voice: its clip's samples from the start, at its source's volume
// (followed while it plays) times the one-shot's scale. Any number of voices sound at once,
// summed and clamped. A source's own play ends when the source stops (is_playing() turns
// false, or it is gone) or plays again; a looping one wraps round; one-shots run out by
// themselves, even after their source is gone. While the global audio pause is on the mixer
// writes silence and every voice holds its place, so a sound resumes where it stood.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace fps {
class AudioSystem;
}

namespace fps::render {

inline constexpr int kSampleRate = 44100;
// The mix's level against the clips' own: headroom for several loud sounds at once.
inline constexpr float kMasterGain = 0.6f;

// A clip's samples: mono, -1..1, at kSampleRate.
using ClipSamples = std::shared_ptr<const std::vector<float>>;
// The samples of a clip by name; empty when there are none (the play is skipped).
using ClipFinder = std::function<ClipSamples(const std::string& clip)>;

class SoundMixer {
 public:
  // On the main thread, after a frame: starts the plays recorded since the last call, ends
  // and follows voices by their sources, takes the global audio pause.
  void update(const AudioSystem& audio, const ClipFinder& find);
  // On the audio thread: `frames` samples of the mix.
  void mix(float* out, int frames);

  std::size_t voices() const { return voices_.size(); }
  bool paused() const { return paused_; }

 private:
  struct Voice {
    ClipSamples samples;
    std::size_t position = 0;
    float volume = 1;  // the source's volume
    float scale = 1;   // a one-shot's volume scale
    bool loop = false;
    bool one_shot = false;
    Ref<AudioSource> source;
  };

  std::size_t seen_ = 0;  // plays of the record already started
  bool paused_ = false;
  std::vector<Voice> voices_;
};

}  // namespace fps::render
