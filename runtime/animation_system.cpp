#include "runtime/animation_system.h"

#include "runtime/runtime.h"

namespace fps {

void AnimationSystem::add(Animator&) {}
void AnimationSystem::remove(Animator&) {}
void AnimationSystem::update(float) {}
int AnimationSystem::animator_count() const { return 0; }

AnimationSystem& current_animation() { return Runtime::current()->animation(); }

}  // namespace fps
