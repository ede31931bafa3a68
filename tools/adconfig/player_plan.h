#pragma once
// What one simulated player of a population does, drawn from the player's own seed before
// anything runs: the segment, and per session the connection at the start, the ad moments
// with the time before each, and each network's latency per format. The same seed and player
// number draw the same plan on any thread, in any shard, for either chain of a comparison.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/device.h"
#include "tools/adconfig/population.h"

namespace fps::tool {

struct SessionPlan {
  NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::vector<AdMoment> moments;
  std::vector<double> waits;                                                  // seconds of play before each moment
  double seconds = 0;                                                         // the session's length
  std::array<std::array<double, kAdFormatCount>, kAdNetworkCount> latency{};  // by network, format_index
  std::uint64_t seed = 1;  // of the session's runtime: the market's fill draws
};

struct PlayerPlan {
  std::size_t segment = 0;
  std::vector<SessionPlan> sessions;  // over all days, at least one a day
};

PlayerPlan plan_player(const Population& population, std::uint64_t seed, std::uint64_t player, int days);

// SplitMix64 mixing: a seed for item `index` of the stream `seed`.
std::uint64_t mix_seed(std::uint64_t seed, std::uint64_t index);

}  // namespace fps::tool
