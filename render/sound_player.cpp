/*
 * Connects the play record to the audio device. On the main thread, update() first loads the clips
 * that new plays name, then locks the device and lets the mixer take the plays over. SDL calls
 * callback() on its own thread to pull the mix, so mixer_ is touched from both sides.
 */
#include "render/sound_player.h"

#include <utility>

#include <SDL2/SDL.h>

#include "platform/log.h"
#include "render/sound_file.h"
#include "runtime/audio_system.h"

namespace fps::render {

SoundPlayer::SoundPlayer(std::string sounds_folder) : folder_(std::move(sounds_folder)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    no_device_ = SDL_GetError();
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &SoundPlayer::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    no_device_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  // SDL opens a device paused; the callback starts running from here.
  SDL_PauseAudioDevice(device_, 0);
}

SoundPlayer::~SoundPlayer() {
  if (device_ != 0) {
    // Closing ends the callback before mixer_, which it reads through `this`, is destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SoundPlayer::callback(void* self, unsigned char* stream, int bytes) {
  // SDL counts bytes and the mixer counts samples: 4096 bytes are 1024 mono floats.
  static_cast<SoundPlayer*>(self)->mixer_.mix(reinterpret_cast<float*>(stream),
                                              bytes / static_cast<int>(sizeof(float)));
}

ClipSamples SoundPlayer::clip(const std::string& name) {
  auto known = clips_.find(name);
  if (known != clips_.end()) return known->second;
  ClipSamples samples;
  // A clip's name is the scenes' own; one that could climb out of the folder is not read.
  if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
      name == "..") {
    log("audio: \"" + name + "\" stays silent: no file for such a name");
  } else {
    Result<std::vector<float>> read = load_sound_file(folder_ + "/" + name + ".wav");
    if (read) {
      samples = std::make_shared<const std::vector<float>>(std::move(read).value());
    } else {
      log("audio: " + name + " stays silent: " + read.error());
    }
  }
  // Failures are stored too, as empty samples, so a bad name is tried and logged once.
  clips_.emplace(name, samples);
  return samples;
}

void SoundPlayer::update(const AudioSystem& audio) {
  if (device_ == 0) {
    if (!no_device_.empty()) {
      log("audio: no sound device (" + no_device_ + "), playing silent");
      no_device_.clear();
    }
    return;
  }
  // Files are read here, on the main thread, before the audio thread is held up.
  const std::vector<AudioPlay>& plays = audio.plays();
  for (; read_ < plays.size(); ++read_) clip(plays[read_].clip);
  // The lock keeps the callback out while voices change. The finder below just looks in clips_, so
  // no file is read while the audio thread waits.
  SDL_LockAudioDevice(device_);
  mixer_.update(audio, [this](const std::string& name) {
    auto known = clips_.find(name);
    return known != clips_.end() ? known->second : ClipSamples{};
  });
  SDL_UnlockAudioDevice(device_);
}

}  // namespace fps::render
