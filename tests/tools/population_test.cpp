// The population simulator in the test process: the population file, the players' plans,
// the running totals and their intervals, and runs on several threads and in shards, each
// thread making runtime after runtime of its own.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/adconfig/player_plan.h"
#include "tools/adconfig/population.h"
#include "tools/adconfig/population_figures.h"
#include "tools/adconfig/population_run.h"
#include "tools/adconfig/population_tally.h"

namespace fps::tool {
namespace {

// Reads in binary, so the bytes arrive as the file holds them on each platform. A file that cannot
// be opened gives an empty string and no error here; the failure then shows in whatever parses the
// text.
std::string source_file(const std::string& path) {
  std::ifstream in(std::string(FPS_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Uses EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and do not compile
// in a function that returns one. After a failed parse the test is marked failed and goes on with
// a population of no segments.
Population sample_population() {
  Result<Population> population = parse_population(source_file("assets/publisher/population.json"));
  EXPECT_TRUE(population.ok()) << population.error();
  return population.ok() ? population.value() : Population{};
}

std::vector<SimulationDocument> sample_chain(const std::string& global = "assets/config/global.xml") {
  return {{"local.xml", source_file("assets/config/local.xml"), XMLType::local},
          {"account.xml", source_file("assets/config/account.xml"), XMLType::Acount},
          {"global.xml", source_file(global), XMLType::Global}};
}

// A segment's JSON with one field replaced (or removed, for null).
std::string segment_with(const std::string& field, const nlohmann::json& value) {
  // A whole valid segment, so a case that changes one field can be refused for that field alone.
  nlohmann::json segment = {
      {"name", "s"},
      {"share", 1},
      {"connectivity", {{"wifi", 1}}},
      {"session_minutes", {{"median", 5}, {"spread", 0.5}}},
      {"moments_per_minute", {{"pause", 1}}},
      {"networks", {{"admob", {{"interstitial", {{"fill", 0.5}, {"latency", {{"median", 1}}}, {"ecpm", 3}}}}}}}};
  if (value.is_null()) {
    segment.erase(field);
  } else {
    // The value replaces the field whole and is not merged into it: a case that sets "networks"
    // loses the admob interstitial above. A name the segment lacks, such as "colour", is added.
    segment[field] = value;
  }
  // The inner braces make an array of one segment, which is why the errors below speak of
  // segments[0].
  return nlohmann::json{{"segments", {segment}}}.dump();
}

TEST(PopulationFile, TheSampleHasThreeSegmentsWithTheirMarkets) {
  const Population population = sample_population();
  ASSERT_EQ(population.segments.size(), 3u);
  for (const Segment& segment : population.segments) {
    SCOPED_TRACE(segment.name);
    EXPECT_GT(segment.share, 0);
    // The first index is the network, the second the format. A market is optional, and an empty
    // one means the network does not offer that format to this segment.
    EXPECT_TRUE(segment.markets[static_cast<std::size_t>(AdNetwork::AdMob)][0].has_value());
    // Audience Network shows no rewarded video through the order table: the file gives it none.
    EXPECT_FALSE(segment.markets[static_cast<std::size_t>(AdNetwork::AudienceNetwork)][1].has_value());
  }
}

TEST(PopulationFile, AWrongFieldIsNamedInTheError) {
  struct Case {
    std::string text;
    std::string says;
  };
  // Each text goes with a piece of the message it must cause. The pieces name the field and, in
  // some cases, the path to it, so an error that blames another field fails the case.
  const std::vector<Case> cases = {
      {"[]", "needs an object"},
      {"{\"segments\": []}", "at least one segment"},
      {segment_with("colour", "red"), "unknown field \"colour\""},
      {segment_with("session_minutes", nullptr), "\"session_minutes\""},
      {segment_with("session_minutes", {{"median", 0}}), "segments[0].session_minutes: \"median\" needs"},
      {segment_with("share", -1), "\"share\" needs"},
      {segment_with("connectivity", {{"wifi", 0}}), "add up to 0"},
      {segment_with("moments_per_minute", {{"jump", 1}}), "unknown field \"jump\""},
      {segment_with("networks", {{"acme", {}}}), "networks.acme: unknown network"},
      {segment_with("networks", {{"admob", {{"poster", {}}}}}), "unknown format"},
      {segment_with("networks", {{"admob", {{"video", {{"fill", 1.5}, {"latency", {{"median", 1}}}}}}}}),
       "\"fill\" needs"},
      {segment_with("networks", {{"admob", {{"video", {{"fill", 1}}}}}}), "\"latency\" needs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Result<Population> read = parse_population(c.text);
    // ASSERT, since error() below is only meaningful on a failed result.
    ASSERT_FALSE(read.ok());
    EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
  }
  // Both segments are valid by themselves, so only the repeated name can be the reason for the
  // refusal.
  nlohmann::json two = nlohmann::json::parse(segment_with("share", 1));
  two["segments"].push_back(two["segments"][0]);
  Result<Population> twice = parse_population(two.dump());
  ASSERT_FALSE(twice.ok());
  EXPECT_NE(twice.error().find("another segment is called \"s\""), std::string::npos) << twice.error();
}

TEST(PlayerPlans, ThePlayersNumberAndTheSeedDrawTheWholePlan) {
  const Population population = sample_population();
  auto same = [](const PlayerPlan& a, const PlayerPlan& b) {
    // The sizes are compared first, so the loop can index both plans with one counter.
    if (a.segment != b.segment || a.sessions.size() != b.sessions.size()) return false;
    for (std::size_t i = 0; i < a.sessions.size(); ++i) {
      const SessionPlan& x = a.sessions[i];
      const SessionPlan& y = b.sessions[i];
      // The doubles are compared exactly: the same seed and player must repeat the same
      // arithmetic, not merely come close.
      if (x.reachability != y.reachability || x.moments != y.moments || x.waits != y.waits || x.seed != y.seed ||
          x.latency != y.latency) {
        return false;
      }
    }
    return true;
  };
  // The arguments after the population are the seed, the player's number and the days. The two
  // checks after this one change the player alone, then the seed alone.
  EXPECT_TRUE(same(plan_player(population, 7, 41, 3), plan_player(population, 7, 41, 3)));
  EXPECT_FALSE(same(plan_player(population, 7, 41, 3), plan_player(population, 7, 42, 3)));
  EXPECT_FALSE(same(plan_player(population, 7, 41, 3), plan_player(population, 8, 41, 3)));
  // Every day has a session; each moment comes after a wait within the session's length.
  for (std::uint64_t player = 0; player < 50; ++player) {
    const PlayerPlan plan = plan_player(population, 1, player, 4);
    EXPECT_GE(plan.sessions.size(), 4u);
    for (const SessionPlan& session : plan.sessions) {
      // Waits are gaps between moments, so their running sum is the time of the last moment. Waits
      // of 2, 3 and 1.5 seconds would put it at 6.5, which must not pass the session's end.
      double at = 0;
      for (double wait : session.waits) at += wait;
      EXPECT_LE(at, session.seconds);
      EXPECT_EQ(session.waits.size(), session.moments.size());
    }
  }
}

TEST(PlayerPlans, SegmentsAndConnectionsComeInTheirShares) {
  Population population;
  Segment offline;
  offline.name = "offline";
  offline.share = 1;
  // All the weight lies on one kind of connection, so each session's reachability is certain and
  // can be checked without a tolerance.
  offline.offline = 1;
  offline.wifi = 0;
  // The copy keeps wifi at 0; with the offline weight moved to carrier, that again leaves one
  // possible connection.
  Segment online = offline;
  online.name = "online";
  online.share = 3;
  online.offline = 0;
  online.carrier = 1;
  population.segments = {offline, online};
  int in_online = 0;
  constexpr int kPlayers = 2000;
  for (std::uint64_t player = 0; player < kPlayers; ++player) {
    const PlayerPlan plan = plan_player(population, 3, player, 1);
    const NetworkReachability expected =
        plan.segment == 0 ? NetworkReachability::NotReachable : NetworkReachability::ReachableViaCarrierDataNetwork;
    for (const SessionPlan& session : plan.sessions) EXPECT_EQ(session.reachability, expected);
    in_online += plan.segment == 1;
  }
  // Shares 1 and 3 give 3 / 4 = 0.75 of the players. The standard error over 2000 players is
  // sqrt(0.75 * 0.25 / 2000), about 0.0097, so 0.04 allows roughly four of them. The seed is
  // fixed, so the outcome does not vary from run to run.
  EXPECT_NEAR(in_online / double{kPlayers}, 0.75, 0.04);
}

// Players of one session each: (impressions, moments).
GroupSums group_of(const std::vector<std::pair<int, int>>& players, int sessions = 1) {
  GroupSums group;
  for (const auto& [impressions, moments] : players) {
    PlayerTally tally;
    tally.sessions = sessions;
    tally.bases["moments"] = moments;
    tally.counts["impressions"] = impressions;
    group.add(tally);
  }
  return group;
}

TEST(PopulationTally, RatiosAndIntervalsFollowTheSpreadOverPlayers) {
  // Per session with one session each: the mean 3 of 1, 3, 5, and its interval from the
  // sample's standard deviation 2: 1.96 * 2 / sqrt(3).
  const GroupSums group = group_of({{1, 2}, {3, 4}, {5, 4}});
  const Estimate per = per_session(group, "impressions");
  EXPECT_DOUBLE_EQ(per.value, 3);
  // The bounds are optional, so they are checked before they are dereferenced.
  ASSERT_TRUE(per.low && per.high);
  EXPECT_NEAR(*per.high - per.value, 1.959964 * 2 / std::sqrt(3.0), 1e-5);
  EXPECT_NEAR(per.value - *per.low, *per.high - per.value, 1e-9);
  // As a share of the moments: 9 of 10, the interval from each player's residual against 0.9.
  const Estimate fill = share_of_base(group, "impressions");
  EXPECT_DOUBLE_EQ(fill.value, 0.9);
  // A residual is the player's impressions less 0.9 times their moments: -0.8, -0.6 and 1.4, whose
  // squares add up to 2.96. The half-width is then 1.96 * sqrt(2.96 * 3 / 2) / 10, about 0.413,
  // where 3 / 2 is n / (n - 1) and 10 is the total of moments.
  const double residuals = std::pow(1 - 0.9 * 2, 2) + std::pow(3 - 0.9 * 4, 2) + std::pow(5 - 0.9 * 4, 2);
  EXPECT_NEAR(*fill.high - fill.value, 1.959964 * std::sqrt(residuals * 3 / 2) / 10, 1e-5);
  // Per player-day over two days: half of the per player figure.
  EXPECT_DOUBLE_EQ(per_day(group, "impressions", 2).value, 1.5);
  // Players that all agree have no spread; one player has no interval.
  const Estimate flat = per_session(group_of({{2, 2}, {2, 2}}), "impressions");
  EXPECT_DOUBLE_EQ(*flat.low, 2);
  EXPECT_DOUBLE_EQ(*flat.high, 2);
  // The sample deviation divides by n - 1, which is 0 for one player, so the bounds stay empty
  // instead of becoming zero or infinite.
  EXPECT_FALSE(per_session(group_of({{2, 2}}), "impressions").low.has_value());
}

TEST(PopulationTally, SumsGoThroughJsonToTheLastDigit) {
  GroupSums group = group_of({{3, 4}, {-2, 4}});
  group.counts["revenue"].squares = Wide{1} << 100;  // beyond 64 bits
  // A negative sum beyond 64 bits checks the sign as well as the width.
  group.by_base["impressions"] = -(Wide{1} << 70);
  // Dumped to text and parsed again, so the digits must survive the written form and not just the
  // JSON object in memory.
  Result<GroupSums> back = sums_from_json(nlohmann::ordered_json::parse(sums_json(group).dump()));
  ASSERT_TRUE(back.ok()) << back.error();
  EXPECT_TRUE(back.value() == group);
  nlohmann::ordered_json broken = sums_json(group);
  // Digits followed by a letter must be refused, not read as 12.
  broken["counts"]["impressions"][0] = "12x";
  EXPECT_FALSE(sums_from_json(broken).ok());
}

TEST(PopulationTally, VerdictsFollowTheIntervalAndTheDirectionThatIsBetter) {
  FigureDefinition revenue{"revenue.per_session", "revenue", "revenue"};
  // The closing true turns the direction round: for this figure a rise is worse, as the checks
  // below show.
  FigureDefinition lost{"none.share", "lost", "none", FigureDefinition::Kind::share, 1, true};
  // The braces hold the value, its low and its high bound. A verdict needs both bounds on the same
  // side of 0; an interval across 0, or none at all, gives no clear difference.
  EXPECT_EQ(verdict(revenue, {0.2, 0.1, 0.3}), "better");
  EXPECT_EQ(verdict(revenue, {-0.2, -0.3, -0.1}), "worse");
  EXPECT_EQ(verdict(revenue, {0.2, -0.1, 0.5}), "no clear difference");
  EXPECT_EQ(verdict(revenue, {0.2, {}, {}}), "no clear difference");
  EXPECT_EQ(verdict(lost, {0.2, 0.1, 0.3}), "worse");
  EXPECT_EQ(verdict(lost, {-0.2, -0.3, -0.1}), "better");
  // With the last flag set a change is neither good nor bad, so the verdict only says more or
  // fewer.
  FigureDefinition network{
      "impressions.fb.per_session", "fb", "network.fb", FigureDefinition::Kind::per_session, 1, false, true};
  EXPECT_EQ(verdict(network, {0.2, 0.1, 0.3}), "more");
  EXPECT_EQ(verdict(network, {-0.2, -0.3, -0.1}), "fewer");
  EXPECT_EQ(verdict(network, {0.2, -0.1, 0.3}), "no clear difference");
}

class PopulationRunTest : public ::testing::Test {
 protected:
  // The setup points at the fixture's population and does not copy it, so it must not outlive the
  // fixture. Players run from first up to but not including last: 0 to 12 is twelve players.
  PopulationSetup setup(std::uint64_t players, int threads) const {
    PopulationSetup made;
    made.population = &population_;
    made.chain = chain_;
    made.seed = 5;
    made.first = 0;
    made.last = players;
    made.threads = threads;
    return made;
  }
  PopulationTotals run(const PopulationSetup& setup) {
    Result<PopulationTotals> totals = run_population(setup);
    EXPECT_TRUE(totals.ok()) << totals.error();
    return totals.ok() ? totals.value() : PopulationTotals{};
  }

  // gtest builds a new fixture for each test, so a test may change the population without touching
  // the others.
  Population population_ = sample_population();
  std::vector<SimulationDocument> chain_ = sample_chain();
};

TEST_F(PopulationRunTest, TheSameTotalsOnOneThreadOnSeveralAndAddedUpFromShards) {
  const PopulationTotals one = run(setup(12, 1));
  ASSERT_EQ(one.chain.size(), 3u);
  const GroupSums all = [&] {
    GroupSums sum;
    for (const GroupSums& g : one.chain) sum.add(g);
    return sum;
  }();
  EXPECT_EQ(all.players, 12);
  EXPECT_GT(per_session(all, "impressions").value, 0);
  // Compared for exact equality, so the totals must not depend on which thread ran a player or on
  // the order in which the sums were added.
  EXPECT_TRUE(run(setup(12, 3)) == one);
  PopulationTotals shards;
  for (std::uint64_t k = 1; k <= 3; ++k) {
    PopulationSetup part = setup(12, 2);
    // Shards count from 1, and together the three ranges must cover each of the 12 players once; a
    // gap or an overlap would break the equality below.
    std::tie(part.first, part.last) = shard_players(12, k, 3);
    shards.add(run(part));
  }
  EXPECT_TRUE(shards == one);
}

TEST_F(PopulationRunTest, AChainComparedWithItselfDiffersInNothing) {
  PopulationSetup both = setup(6, 2);
  // Both chains play the same players with the same draws, so even the per-player differences must
  // be exactly 0, not just small on average.
  both.compare = chain_;
  const PopulationTotals totals = run(both);
  ASSERT_EQ(totals.difference.size(), 3u);
  for (std::size_t i = 0; i < totals.chain.size(); ++i) {
    EXPECT_TRUE(totals.compare[i] == totals.chain[i]);
    for (const auto& [name, sums] : totals.difference[i].counts) EXPECT_EQ(sums.sum, 0) << name;
  }
}

TEST_F(PopulationRunTest, ANetworkThatNeverFillsShowsNothingAndItsMomentsAreLost) {
  for (Segment& segment : population_.segments) {
    for (auto& formats : segment.markets) {
      for (auto& market : formats) {
        // Only markets that exist are changed; an absent one stays absent.
        if (market) market->fill = 0;
      }
    }
  }
  // Made after the fills are set to 0, and the run sees them through the setup's pointer.
  const PopulationTotals totals = run(setup(6, 2));
  GroupSums all;
  for (const GroupSums& g : totals.chain) all.add(g);
  for (const auto& [name, sums] : all.counts) {
    // rfind from position 0 matches only at the start, so this picks the names that begin with
    // "network.".
    if (name.rfind("network.", 0) == 0) {
      EXPECT_EQ(name, "network.myinster");  // the house card needs no network
    }
  }
  // The key itself must be missing: an entry holding 0 would fail too.
  EXPECT_FALSE(all.counts.contains("revenue"));
  EXPECT_GT(share_of_base(all, "none").value, 0.5);
}

}  // namespace
}  // namespace fps::tool
