#pragma once
// Value tweens: an object's local position moved to a target over time, with an easing curve.
//
// A tween started during a frame first moves in the next frame. It runs on game time (stands
// still while the time scale is 0) or on real time, waits its delay, then moves; at the end
// the object sits exactly on the target and the completion callback runs once. A tween stops,
// without its callback, when its object is deactivated or destroyed, or by stop_tweens().

#include <functional>

#include "platform/engine.h"
#include "platform/math.h"

namespace fps {

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,  // overshoot
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The curve at t in 0..1 (clamped): 0 at 0, 1 at 1; back and elastic overshoot in between.
float ease(Ease curve, float t);

struct MoveTo {
  Vec3 position;                   // the target, in local coordinates when `local`
  float duration = 1;              // seconds
  float delay = 0;                 // seconds before the motion starts
  bool local = true;               // local position (false: world position)
  bool ignore_time_scale = false;  // true: real time, runs while the game is frozen
  Ease ease = Ease::Linear;
  std::function<void()> on_complete;
};

// Starts a move of `object`. A second move of the same object replaces the first.
void move_to(const Ref<SceneObject>& object, MoveTo move);
// Stops every tween of `object` without calling back.
void stop_tweens(const Ref<SceneObject>& object);
// Whether a tween of `object` is running (or waiting out its delay).
bool is_tweening(const Ref<SceneObject>& object);

}  // namespace fps
