#include "runtime/random_source.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/result.h"

namespace fps {
namespace {

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// splitmix64: a bijection of its counter, so the four seeded state words are never all
// zero (the one state xoshiro cannot leave).
std::uint64_t splitmix64(std::uint64_t& counter) {
  counter += 0x9e3779b97f4a7c15ULL;
  std::uint64_t z = counter;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

RandomSource::RandomSource(std::uint64_t seed) {
  for (auto& word : state_) word = splitmix64(seed);
}

std::uint64_t RandomSource::next() {
  // xoshiro256** 1.0
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

float RandomSource::range(float min, float max) {
  FPS_ASSERT(std::isfinite(min) && std::isfinite(max), "random range with a non-finite bound");
  // 24 random bits: exactly the precision of a float in [0, 1).
  const double unit = static_cast<double>(next() >> 40) * 0x1.0p-24;
  // One operation per statement: no compiler may fuse them into an FMA, which would
  // change the last bit on some targets. Computed in double so max - min never overflows.
  const double span = static_cast<double>(max) - static_cast<double>(min);
  const double offset = span * unit;
  const double value = static_cast<double>(min) + offset;
  const float low = std::min(min, max);
  const float high = std::max(min, max);
  // Rounding can reach a bound but should not pass it; the clamp makes that a promise
  // even where max - min lost precision (bounds of very different magnitude).
  return std::clamp(static_cast<float>(value), low, high);
}

int RandomSource::range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  // Draws below `threshold` would favour the low values (2^64 is not a multiple of
  // span); drawing again removes that bias. With span < 2^32 it almost never happens.
  const std::uint64_t threshold = (std::uint64_t{0} - span) % span;  // 2^64 mod span
  std::uint64_t draw = next();
  while (draw < threshold) draw = next();
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(draw % span));
}

}  // namespace fps
