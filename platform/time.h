#pragma once
// Game time and real time of the running runtime.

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
// 1 running, 0 frozen; any non-negative value is allowed. A change counts from the next frame.
float time_scale();
void set_time_scale(float scale);
// Number of the current frame: 1 during the first step, 0 before it.
long frame_count();

}  // namespace fps
