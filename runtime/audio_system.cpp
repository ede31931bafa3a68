#include "runtime/audio_system.h"

#include "platform/log.h"
#include "runtime/runtime.h"

namespace fps {

void AudioSystem::set_paused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  log(paused ? "audio: pause on" : "audio: pause off");
}

void AudioSystem::advance(double real_time) {
  // The real time that passed while paused is skipped: a paused sound resumes where it stood.
  if (!paused_) clock_ += real_time - last_real_time_;
  last_real_time_ = real_time;
  held_ = false;
}

void AudioSystem::hold(double real_time) {
  last_real_time_ = real_time;
  held_ = true;
}

AudioSystem& current_audio() {
  Runtime* runtime = Runtime::current();
  FPS_ASSERT(runtime != nullptr, "no runtime is running");
  return runtime->audio();
}

void set_audio_paused(bool paused) { current_audio().set_paused(paused); }
bool audio_paused() { return current_audio().paused(); }

}  // namespace fps
