#pragma once
// Game time and real time of the running runtime. A step (Runtime::step) that is negative
// or not a finite number is refused: that frame counts as 0 s, and the log says so.

namespace fps {

// Seconds of game time this frame: the unscaled frame time times the time scale.
float delta_time();
// Seconds of real time this frame, clamped to the runtime's maximum step.
float unscaled_delta_time();
// Game seconds since the runtime started.
double game_time();
// Real seconds since the runtime started (the runtime's own clock, not the wall clock:
// the sum of the steps); advances while the time scale is 0.
double real_time();
// 1 running, 0 frozen; any finite non-negative value is allowed. A change counts from the
// next frame and is logged ("time scale: <value>"). A negative scale is clamped to 0; NaN or
// an infinity is refused (logged, the scale stays as it is), as it would make the game
// clock infinite for good. Frozen means a scale of 0: a frame whose step is 0 s is not
// frozen, and what is due by the game time runs in it.
float time_scale();
void set_time_scale(float scale);
// Number of the current frame: 1 during the first step, 0 before it.
long frame_count();

}  // namespace fps
