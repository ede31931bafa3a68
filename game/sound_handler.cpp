#include "game/sound_handler.h"

namespace fps {
namespace {

void play(const Ref<AudioSource>& source) {
  if (source) source->play();
}

void set_volume(const Ref<AudioSource>& source, float volume) {
  if (source) source->volume = volume;
}

}  // namespace

void SoundHandler::on_started() {
  Ref<SoundHandler>& registered = SoundInstance.get();
  if (registered && registered.get() != this) {
    // The first handler wins: a copy brought in by loading its scene again goes away.
    destroy(object().ref());
    return;
  }
  registered = self<SoundHandler>();
  dont_destroy_on_load(object().ref());
}

void SoundHandler::ButtonSound() { play(btn); }
void SoundHandler::MainSound() { play(mainS); }
void SoundHandler::SpinSound() { play(SpinS); }
void SoundHandler::WinSoundplay() { play(WinSound); }
void SoundHandler::FailPlay() { play(FailS); }
void SoundHandler::GamePlayMain() { set_volume(mainS, 0.5f); }
void SoundHandler::MianMenuMain() { set_volume(mainS, 1.0f); }

}  // namespace fps
