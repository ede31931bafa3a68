#pragma once
// AnimationSystem: the runtime's side of platform/animation.h. It keeps the live animators
// and advances them in the motion step, after the navigation agents.

#include <string>
#include <vector>

#include "platform/animation.h"

namespace fps {

class AnimationSystem {
 public:
  // Called by Animator when it becomes live and when it stops.
  void add(Animator& animator);
  void remove(Animator& animator);

  // The motion step: every live animator takes its transition, advances by `seconds` of
  // game time (`unscaled_seconds` of real time for one of UpdateMode::UnscaledTime) and
  // fires the events it passed. Animators that become live meanwhile wait for the next step.
  void update(float seconds, float unscaled_seconds);

 private:
  void advance(Animator& animator, float seconds);
  void fire(Animator& animator, const std::string& name);

  std::vector<Ref<Animator>> live_;  // by slot; empty where one left, swept after each step
  bool holes_ = false;
};

// The animation system of the running runtime.
AnimationSystem& current_animation();

}  // namespace fps
