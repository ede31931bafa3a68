#include "render/sound_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <SDL2/SDL.h>

#include "runtime/audio_system.h"

namespace fps::render {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;
constexpr float kMaxClipSeconds = 12;
constexpr float kMasterGain = 0.4f;

bool has(const std::string& name, const char* word) { return name.find(word) != std::string::npos; }

// A tone of `frequency` Hz from `start` for `seconds`, fading out.
void tone(std::vector<float>& out, float start, float seconds, float frequency, float gain) {
  const auto from = static_cast<std::size_t>(start * kSampleRate);
  const auto count = static_cast<std::size_t>(seconds * kSampleRate);
  for (std::size_t i = 0; i < count && from + i < out.size(); ++i) {
    const float t = static_cast<float>(i) / kSampleRate;
    const float envelope = std::min(1.0f, t * 200) * (1 - static_cast<float>(i) / static_cast<float>(count));
    out[from + i] += gain * envelope * std::sin(kTwoPi * frequency * t);
  }
}

}  // namespace

std::vector<float> synthesise_clip(const std::string& name, float length) {
  const float seconds = std::clamp(std::isfinite(length) ? length : 1.0f, 0.05f, kMaxClipSeconds);
  std::vector<float> out(static_cast<std::size_t>(seconds * kSampleRate), 0.0f);
  if (has(name, "click") || has(name, "btn")) {
    tone(out, 0, std::min(seconds, 0.06f), 1200, 0.6f);
  } else if (has(name, "music")) {
    // A slow arpeggio over the whole clip; it loops.
    const float notes[] = {220, 277.2f, 329.6f, 440, 329.6f, 277.2f};
    const float beat = 0.3f;
    for (int i = 0; static_cast<float>(i) * beat < seconds; ++i) tone(out, static_cast<float>(i) * beat, beat, notes[i % 6], 0.25f);
  } else if (has(name, "rifle") || has(name, "shot") || has(name, "fire") || has(name, "gun")) {
    unsigned noise = 12345;
    for (std::size_t i = 0; i < out.size(); ++i) {
      noise = noise * 1103515245u + 12345u;
      const float t = static_cast<float>(i) / kSampleRate;
      out[i] = 0.7f * std::exp(-t * 30) * (static_cast<float>((noise >> 16) & 0x7fff) / 16384.0f - 1);
    }
  } else if (has(name, "win") || has(name, "Win")) {
    const float notes[] = {523.3f, 659.3f, 784, 1046.5f};
    for (int i = 0; i < 4; ++i) tone(out, static_cast<float>(i) * seconds / 4, seconds / 4, notes[i], 0.4f);
  } else if (has(name, "fail") || has(name, "Fail")) {
    const float notes[] = {392, 311.1f, 261.6f, 196};
    for (int i = 0; i < 4; ++i) tone(out, static_cast<float>(i) * seconds / 4, seconds / 4, notes[i], 0.4f);
  } else {
    unsigned hash = 2166136261u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    tone(out, 0, std::min(seconds, 0.4f), 300 + static_cast<float>(hash % 600), 0.35f);
  }
  return out;
}

SoundPlayer::SoundPlayer() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "fps-game: no sound: %s\n", SDL_GetError());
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
    std::fprintf(stderr, "fps-game: no sound: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  SDL_PauseAudioDevice(device_, 0);
}

SoundPlayer::~SoundPlayer() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SoundPlayer::callback(void* self, unsigned char* stream, int bytes) {
  static_cast<SoundPlayer*>(self)->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SoundPlayer::mix(float* out, int frames) {
  std::fill(out, out + frames, 0.0f);
  if (paused_) return;  // the pause holds every voice where it stands
  for (Voice& voice : voices_) {
    const std::vector<float>& samples = *voice.samples;
    const float gain = voice.volume * voice.scale * kMasterGain;
    for (int i = 0; i < frames && !samples.empty(); ++i) {
      if (voice.position >= samples.size()) {
        if (!voice.loop) break;
        voice.position = 0;
      }
      out[i] += gain * samples[voice.position++];
    }
  }
  for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::shared_ptr<const std::vector<float>> SoundPlayer::clip(const std::string& name, float length) {
  const std::string key = name + "/" + std::to_string(length);
  auto it = clips_.find(key);
  if (it != clips_.end()) return it->second;
  auto made = std::make_shared<const std::vector<float>>(synthesise_clip(name, length));
  clips_.emplace(key, made);
  return made;
}

void SoundPlayer::update(const AudioSystem& audio) {
  const std::vector<AudioPlay>& plays = audio.plays();
  if (device_ == 0) {
    seen_ = plays.size();
    return;
  }
  std::vector<Voice> started;
  for (; seen_ < plays.size(); ++seen_) {
    const AudioPlay& play = plays[seen_];
    Voice voice;
    voice.samples = clip(play.clip, play.length);
    voice.loop = play.loop;
    voice.one_shot = play.one_shot;
    voice.source = play.source_ref;
    AudioSource* source = play.source_ref.get();
    voice.volume = source ? source->volume : play.volume;
    voice.scale = play.one_shot && source && source->volume > 0 ? play.volume / source->volume : 1;
    if (!play.one_shot && !source) voice.volume = play.volume;
    started.push_back(std::move(voice));
  }
  SDL_LockAudioDevice(device_);
  paused_ = audio.silent();
  // A source's own play ends when it stops or plays again; one-shots run out by themselves.
  std::erase_if(voices_, [&](const Voice& voice) {
    AudioSource* source = voice.source.get();
    if (voice.position >= voice.samples->size() && !voice.loop) return true;
    if (voice.one_shot) return false;
    if (source == nullptr || !source->is_playing()) return true;
    return std::any_of(started.begin(), started.end(),
                       [&](const Voice& next) { return !next.one_shot && next.source.get() == source; });
  });
  for (Voice& voice : voices_) {
    if (AudioSource* source = voice.source.get()) voice.volume = std::clamp(source->volume, 0.0f, 1.0f);
  }
  for (Voice& voice : started) voices_.push_back(std::move(voice));
  SDL_UnlockAudioDevice(device_);
}

}  // namespace fps::render
