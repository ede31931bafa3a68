#pragma once
// Sound through SDL2 audio, fed from the runtime's record of plays. Clips are synthesised
// at start-up from their names (short tones and noise: button clicks, music, shots, win
// and fail jingles; any other name gets a tone of its own), since the game ships no sound
// files. A play sounds at its source's volume (followed while it plays) times the
// one-shot's scale; a source's play stops when the source stops (is_playing() turns
// false, or it is gone); the global audio pause silences everything and holds its place.
// Without an audio device the player is silent and says so once.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"

namespace fps {
class AudioSystem;
struct AudioPlay;
}

namespace fps::render {

inline constexpr int kSampleRate = 44100;

// The samples (mono, -1..1) of a clip of this name and length in seconds.
std::vector<float> synthesise_clip(const std::string& name, float length);

class SoundPlayer {
 public:
  // Opens the default audio device; silent (open() false) when there is none.
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  bool open() const { return device_ != 0; }
  // Called after each frame: starts the plays recorded since the last call, follows
  // volumes and stops, applies the pause.
  void update(const AudioSystem& audio);

 private:
  struct Voice {
    std::shared_ptr<const std::vector<float>> samples;
    std::size_t position = 0;
    float volume = 1;
    float scale = 1;  // one-shot volume scale
    bool loop = false;
    bool one_shot = false;
    Ref<AudioSource> source;
  };
  static void callback(void* self, unsigned char* stream, int bytes);
  void mix(float* out, int frames);
  std::shared_ptr<const std::vector<float>> clip(const std::string& name, float length);

  unsigned device_ = 0;
  std::size_t seen_ = 0;  // plays of the record already started
  bool paused_ = false;
  std::vector<Voice> voices_;  // guarded by the device lock
  std::map<std::string, std::shared_ptr<const std::vector<float>>> clips_;
};

}  // namespace fps::render
