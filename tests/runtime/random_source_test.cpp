/*
 * Checks a seeded generator from raw draws up to the float and int ranges built on them. The first
 * tests pin exact outputs, so a changed algorithm shows at once. The others check properties of
 * many draws: bounds, coverage, spread and dependence on the seed. Each test starts its generators
 * from literal seeds, so the statistical checks see the same numbers on every run. The two kinds
 * of range differ: float bounds may come in either order, while an int range leaves out its upper
 * bound and gives its lower one when empty.
 */
#include "runtime/random_source.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace fps {
namespace {

// Starts a fresh generator on each call, so equal arguments give the start of the same sequence.
std::vector<std::uint64_t> draws(std::uint64_t seed, int count) {
  RandomSource random(seed);
  std::vector<std::uint64_t> out;
  for (int i = 0; i < count; ++i) out.push_back(random.next());
  return out;
}

// Reference values of splitmix64-seeded xoshiro256** and of our range mapping, computed
// with an independent implementation. A change of generator, seeding or mapping breaks
// every seeded replay, so it must show up here.
TEST(RandomSourceGolden, RawSequenceMatchesReference) {
  EXPECT_EQ(draws(42, 4), (std::vector<std::uint64_t>{0x15780b2e0c2ec716ULL, 0x6104d9866d113a7eULL,
                                                      0xae17533239e499a1ULL, 0xecb8ad4703b360a1ULL}));
  EXPECT_EQ(draws(0, 2), (std::vector<std::uint64_t>{0x99ec5f36cb75f2b4ULL, 0xbf6e1f784956452aULL}));
}

TEST(RandomSourceGolden, RangesMatchReference) {
  RandomSource random(2024);
  std::vector<float> floats;
  for (int i = 0; i < 4; ++i) floats.push_back(random.range(-5.0f, 5.0f));
  EXPECT_EQ(floats,
            (std::vector<float>{-4.442071437835693f, 2.8210372924804688f, -4.2794508934021f, -3.402841567993164f}));
  // The ints continue from the state the four float draws left, so adding or removing a float
  // above changes the values expected here.
  std::vector<int> ints;
  for (int i = 0; i < 8; ++i) ints.push_back(random.range(-3, 7));
  EXPECT_EQ(ints, (std::vector<int>{0, 4, -1, 3, 2, 1, 3, -2}));
}

TEST(RandomSourceSeeding, SameSeedReplaysMixedCalls) {
  RandomSource a(987654321);
  RandomSource b(987654321);
  // Both generators get the same kind of call in each pass. A mismatch stops the test, because
  // later draws from diverged states would tell nothing new.
  for (int i = 0; i < 1000; ++i) {
    switch (i % 3) {
      case 0: ASSERT_EQ(a.next(), b.next()) << "draw " << i; break;
      case 1: ASSERT_EQ(a.range(-2.5f, 9.0f), b.range(-2.5f, 9.0f)) << "draw " << i; break;
      default: ASSERT_EQ(a.range(0, 1000), b.range(0, 1000)) << "draw " << i; break;
    }
  }
}

TEST(RandomSourceSeeding, DifferentSeedsGiveDifferentSequences) {
  // Near and extreme seeds: neighbours, zero against all bits set, and two that differ in the top
  // bit alone.
  const std::vector<std::array<std::uint64_t, 2>> pairs = {
      {0, 1}, {1, 2}, {42, 43}, {0, ~std::uint64_t{0}}, {1ULL << 63, 0}};
  for (const auto& [first, second] : pairs) {
    const auto x = draws(first, 16);
    const auto y = draws(second, 16);
    int equal = 0;
    for (std::size_t i = 0; i < x.size(); ++i) equal += x[i] == y[i] ? 1 : 0;
    EXPECT_EQ(equal, 0) << "seeds " << first << " and " << second;
  }
}

struct FloatCase {
  float min;
  float max;
};

TEST(RandomSourceFloatRange, StaysWithinBoundsInEitherOrder) {
  const std::vector<FloatCase> cases = {
      {0.0f, 1.0f},    {-5.0f, 5.0f},       {100.0f, 100.5f},
      {1e-30f, 1e30f}, {-FLT_MAX, FLT_MAX}, {1.0f, std::nextafter(1.0f, 2.0f)},
      {5.0f, -5.0f},   {1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    RandomSource random(7);
    const float low = std::fmin(c.min, c.max);
    const float high = std::fmax(c.min, c.max);
    // The middle of 1.0f and the next float rounds back to 1.0f. No value is then below it, and
    // only the equality with low can set below_middle.
    const float middle = static_cast<float>((static_cast<double>(low) + high) / 2);
    bool below_middle = false;
    bool above_middle = false;
    for (int i = 0; i < 5000; ++i) {
      const float value = random.range(c.min, c.max);
      ASSERT_GE(value, low) << c.min << ".." << c.max;
      ASSERT_LE(value, high) << c.min << ".." << c.max;
      // A bound counts for its own side, so a one-step interval passes on both values.
      below_middle = below_middle || value < middle || value == low;
      above_middle = above_middle || value > middle || value == high;
    }
    // Values spread over the whole interval, whichever bound came first.
    EXPECT_TRUE(below_middle && above_middle) << c.min << ".." << c.max;
  }
}

TEST(RandomSourceFloatRange, EqualBoundsGiveThatValue) {
  RandomSource random(3);
  for (float v : {0.0f, -2.5f, 1e20f}) EXPECT_EQ(random.range(v, v), v);
}

TEST(RandomSourceFloatRange, IsFineGrainedAndUniform) {
  RandomSource random(11);
  constexpr int kDraws = 100000;
  std::array<int, 10> buckets{};
  std::set<float> distinct;
  for (int i = 0; i < kDraws; ++i) {
    const float value = random.range(0.0f, 1.0f);
    // Only the first 1000 draws are kept, since over all 100000 even a fine mapping would repeat
    // some floats.
    if (i < 1000) distinct.insert(value);
    // 0.37 goes to bucket 3. A value of 1.0 would give index 10, past the array, so it is capped
    // to 9.
    buckets[static_cast<std::size_t>(std::fmin(value * 10.0f, 9.0f))] += 1;
  }
  // A mapping that used only a few bits of the draw would repeat values quickly.
  EXPECT_GT(distinct.size(), 990u);
  for (std::size_t b = 0; b < buckets.size(); ++b) {
    // The standard deviation of a bucket is about 95, so 500 allows more than five of them.
    EXPECT_NEAR(buckets[b], kDraws / 10, 500) << "bucket " << b;
  }
}

struct IntCase {
  int min;
  int max;
};

TEST(RandomSourceIntRange, StaysInHalfOpenRangeAndCoversIt) {
  const std::vector<IntCase> cases = {{0, 1}, {0, 2}, {0, 3}, {-3, 7}, {-10, -5}, {100, 117}};
  for (const auto& c : cases) {
    RandomSource random(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      const int value = random.range(c.min, c.max);
      ASSERT_GE(value, c.min) << c.min << ".." << c.max;
      ASSERT_LT(value, c.max) << c.min << ".." << c.max;
      seen.insert(value);
    }
    // With the bounds checked above, a full count means that every value came up: -3..7 must give
    // the ten values -3 to 6.
    EXPECT_EQ(static_cast<int>(seen.size()), c.max - c.min) << c.min << ".." << c.max;
  }
}

TEST(RandomSourceIntRange, FullIntRangeNeverReturnsMax) {
  RandomSource random(13);
  bool negative = false;
  bool positive = false;
  for (int i = 0; i < 20000; ++i) {
    // The width of this range is 4294967295, which does not fit an int.
    const int value = random.range(INT_MIN, INT_MAX);
    ASSERT_NE(value, INT_MAX);
    negative = negative || value < 0;
    positive = positive || value > 0;
  }
  EXPECT_TRUE(negative && positive);
}

TEST(RandomSourceIntRange, EmptyOrReversedRangeGivesMin) {
  // Unlike the float bounds, reversed int bounds are not swapped: {7, 3} gives 7 on every draw.
  const std::vector<IntCase> cases = {{5, 5}, {7, 3}, {0, -1}, {INT_MAX, INT_MIN}, {-4, -4}};
  for (const auto& c : cases) {
    RandomSource random(17);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(random.range(c.min, c.max), c.min) << c.min << ".." << c.max;
    }
  }
}

TEST(RandomSourceIntRange, SmallRangeIsUnbiased) {
  RandomSource random(19);
  constexpr int kDraws = 30000;
  std::array<int, 3> counts{};
  for (int i = 0; i < kDraws; ++i) counts[static_cast<std::size_t>(random.range(0, 3))] += 1;
  for (std::size_t v = 0; v < counts.size(); ++v) {
    // The standard deviation is about 82, so 400 is nearly five of them.
    EXPECT_NEAR(counts[v], kDraws / 3, 400) << "value " << v;
  }
}

}  // namespace
}  // namespace fps
