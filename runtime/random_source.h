#pragma once
// RandomSource: the runtime's seeded generator. The same seed gives the same numbers
// with every compiler and standard library (our own xoshiro256** and our own mapping
// to ranges), so a seeded headless run replays exactly.

#include <array>
#include <cstdint>

namespace fps {

class RandomSource {
 public:
  // Any seed is fine, 0 included: it is spread over the whole state by splitmix64.
  explicit RandomSource(std::uint64_t seed);

  // The next raw 64 bits of the generator.
  std::uint64_t next();
  // Uniform in [min, max] (max itself is possible but rare). With max < min the value
  // lies between the two, in [max, min], as the engine's own range call does; min when
  // they are equal. Bounds must be finite.
  float range(float min, float max);
  // Uniform in [min, max), without modulo bias; min when max <= min.
  int range(int min, int max);

 private:
  std::array<std::uint64_t, 4> state_{};
};

}  // namespace fps
