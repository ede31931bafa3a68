#pragma once
// The window's sound: SDL2 audio pulling the mix of render/sound_mixer.h. Each clip is the
// file <sounds folder>/<clip name>.wav (the build synthesises the game's sounds into
// build/StreamingAssets/sounds), read when it is first played; a clip without a readable
// file stays silent and the log says so once ("audio: <clip> stays silent: ..."). Without an
// audio device (none there, or SDL_AUDIODRIVER naming a driver that cannot open) the player is
// silent and the log says so once ("audio: no sound device (...), playing silent"); the game
// runs on. SDL_AUDIODRIVER=dummy plays to nowhere, SDL_AUDIODRIVER=disk writes the samples to
// the file SDL_DISKAUDIOFILE names (32-bit float, mono, 44100 Hz).

#include <cstddef>
#include <map>
#include <string>

#include "render/sound_mixer.h"

namespace fps {
class AudioSystem;
}

namespace fps::render {

class SoundPlayer {
 public:
  // Opens the default audio device; silent (open() false) when there is none.
  explicit SoundPlayer(std::string sounds_folder);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  bool open() const { return device_ != 0; }
  // Called after each frame, with the runtime current: hands the plays recorded since the
  // last call to the mixer (reading the clips they need), follows volumes, stops and the
  // pause.
  void update(const AudioSystem& audio);

 private:
  static void callback(void* self, unsigned char* stream, int bytes);
  ClipSamples clip(const std::string& name);

  std::string folder_;
  unsigned device_ = 0;
  std::string no_device_;                     // why there is no device, until it is logged
  std::size_t read_ = 0;                      // plays whose clips were looked up
  SoundMixer mixer_;                          // guarded by the device lock
  std::map<std::string, ClipSamples> clips_;  // by name; empty for a clip that cannot be read
};

}  // namespace fps::render
