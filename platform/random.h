#pragma once
// Uniform random numbers from the running runtime's generator, seeded per run.

namespace fps {

// A float in [min, max].
float random_range(float min, float max);
// An integer in [min, max); `min` when max <= min.
int random_range(int min, int max);

}  // namespace fps
