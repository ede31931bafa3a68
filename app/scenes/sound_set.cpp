#include "app/scenes/sound_set.h"

#include "platform/result.h"

namespace fps::app {

const std::vector<GameSound>& game_sounds() {
  static const std::vector<GameSound> sounds = {
      {"click", AudioClip{"click", 0.2f}},  // every button
      {"music", AudioClip{"music", 20}},    // the background music, a loop of eight bars
      {"spin", AudioClip{"spin", 1.5f}},    // the handler's spin sound, for scene buttons
      {"win", AudioClip{"win", 2.5f}},      // a level complete
      {"fail", AudioClip{"fail", 2}},       // a level failed
      {"shot", AudioClip{"shot", 0.3f}},    // the player's gun
      {"rifle", AudioClip{"rifle", 0.3f}},  // an enemy's gun
      {"hit", AudioClip{"hit", 0.15f}},     // the player's bullet on an enemy
      {"death", AudioClip{"death", 0.8f}},  // an enemy falls
      {"hurt", AudioClip{"hurt", 0.35f}},   // the player is hit
  };
  return sounds;
}

AudioClip game_sound(const std::string& heard_for) {
  for (const GameSound& sound : game_sounds()) {
    if (sound.heard_for == heard_for) return sound.clip;
  }
  const std::string why = "no game sound is heard for \"" + heard_for + "\"";
  FPS_ASSERT(false, why.c_str());
  return {};
}

void MenuMusic::on_started() {
  Ref<SoundHandler> handler = SoundHandler::SoundInstance.get();
  SoundHandler* sound = handler.get();
  if (sound == nullptr) return;
  if (sound->mainS && sound->mainS->is_playing()) return;
  sound->MainSound();
}

void SoundOnShow::on_enabled() {
  Ref<SoundHandler> handler = SoundHandler::SoundInstance.get();
  if (SoundHandler* sound = handler.get(); sound != nullptr && cue != nullptr) (sound->*cue)();
}

}  // namespace fps::app
