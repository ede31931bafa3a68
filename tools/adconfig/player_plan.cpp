/*
 * Draws a player's whole schedule from one seeded generator. plan_player mixes the run's seed with
 * the player number, picks a segment by share, then lets plan_session fill each session of each
 * day. One Draws object is passed through all of it by reference, so the order of the draws is
 * part of the result: a draw added, dropped or moved changes what follows it for the same seed.
 */
#include "tools/adconfig/player_plan.h"

#include <cmath>

namespace fps::tool {
namespace {

// A session stops taking moments here: a rate typed per second instead of per minute.
constexpr std::size_t kMostMomentsPerSession = 5000;
constexpr double kLongestSessionSeconds = 24 * 3600;

// The draws of one player: SplitMix64, with its own normal and Poisson draws, so the same
// plan comes out of every standard library.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }  // [0, 1)
  double normal() {                                                        // Box-Muller
    // unit() can return 0, whose logarithm is minus infinity; 1 - unit() never reaches 0.
    const double u = 1.0 - unit();                                         // (0, 1]
    const double v = unit();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * M_PI * v);
  }
  double log_normal(const LogNormal& d) { return d.median * std::exp(d.spread * normal()); }
  double exponential(double rate) { return -std::log(1.0 - unit()) / rate; }
  int poisson(double mean) {  // small means only (Knuth)
    const double limit = std::exp(-mean);
    int k = 0;
    for (double p = unit(); p > limit; p *= unit()) ++k;
    return k;
  }

 private:
  std::uint64_t state_;
};

// Picks an index by relative weights (whose sum is above 0); never one of weight 0, however
// the sums round.
template <class Weights>
std::size_t pick(Draws& draws, const Weights& weights) {
  double total = 0;
  for (double w : weights) total += w;
  // With weights 1, 0, 3 a draw of 0.5 puts `at` at 2; taking off 1 and then 0 leaves 1, which is
  // below 3, so index 2 is picked.
  double at = draws.unit() * total;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (at < weights[i]) return i;
    at -= weights[i];
  }
  for (std::size_t i = weights.size(); i-- > 0;) {
    if (weights[i] > 0) return i;
  }
  return 0;
}

SessionPlan plan_session(const Segment& segment, Draws& draws) {
  SessionPlan plan;
  static constexpr NetworkReachability kConnections[] = {NetworkReachability::NotReachable,
                                                         NetworkReachability::ReachableViaCarrierDataNetwork,
                                                         NetworkReachability::ReachableViaLocalAreaNetwork};
  plan.reachability = kConnections[pick(draws, std::array<double, 3>{segment.offline, segment.carrier, segment.wifi})];
  plan.seconds = std::min(kLongestSessionSeconds, 60 * draws.log_normal(segment.session_minutes));
  double per_second = 0;
  for (double rate : segment.moments_per_minute) per_second += rate / 60;
  double last = 0;
  // Gaps are exponential at the summed rate, and pick() then names the moment: rates of 2 and 1 a
  // minute make 0.05 a second, so 20 s apart on average. With a total rate of 0 the loop never
  // starts, as the gap would divide by 0.
  for (double at = 0; per_second > 0 && plan.moments.size() < kMostMomentsPerSession;) {
    at += draws.exponential(per_second);
    if (at > plan.seconds) break;
    plan.moments.push_back(static_cast<AdMoment>(pick(draws, segment.moments_per_minute)));
    plan.waits.push_back(at - last);
    last = at;
  }
  for (std::size_t n = 0; n < kAdNetworkCount; ++n) {
    for (std::size_t f = 0; f < kAdFormatCount; ++f) {
      const std::optional<FormatMarket>& market = segment.markets[n][f];
      plan.latency[n][f] = market ? draws.log_normal(market->latency) : 0;
    }
  }
  plan.seed = draws.next();
  return plan;
}

}  // namespace

std::uint64_t mix_seed(std::uint64_t seed, std::uint64_t index) {
  // The multiplier is odd, so under one seed different indexes start from different states.
  Draws draws(seed ^ (index * 0xD1B54A32D192ED03ull));
  draws.next();
  return draws.next();
}

PlayerPlan plan_player(const Population& population, std::uint64_t seed, std::uint64_t player, int days) {
  Draws draws(mix_seed(seed, player));
  PlayerPlan plan;
  std::vector<double> shares;
  for (const Segment& segment : population.segments) shares.push_back(segment.share);
  plan.segment = pick(draws, shares);
  const Segment& segment = population.segments[plan.segment];
  for (int day = 0; day < days; ++day) {
    // One session is certain and the rest are Poisson: an average of 2.5 a day draws 1 +
    // Poisson(1.5). This needs an average of at least 1.
    const int sessions = 1 + draws.poisson(segment.sessions_per_day - 1);
    for (int s = 0; s < sessions; ++s) plan.sessions.push_back(plan_session(segment, draws));
  }
  return plan;
}

}  // namespace fps::tool
