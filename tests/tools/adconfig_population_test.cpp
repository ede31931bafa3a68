// adconfig simulate --population and adconfig merge as a publisher runs them: the real
// binary on the sample population and documents, its text, JSON and page read back.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testing.h"
#include "tests/report/html_check.h"
#include "tests/tools/adconfig_run.h"

namespace fps {
namespace {

using Json = nlohmann::json;

const std::string kPopulation = std::string(FPS_SOURCE_DIR) + "/assets/publisher/population.json";
const std::string kConfig = std::string(FPS_SOURCE_DIR) + "/assets/config/";
const std::vector<std::string> kChain = {kConfig + "local.xml", kConfig + "account.xml", kConfig + "global.xml"};
// Only the third document differs from kChain, so any difference a compare reports comes from the
// global one.
const std::vector<std::string> kChainB = {kConfig + "local.xml", kConfig + "account.xml",
                                          std::string(FPS_SOURCE_DIR) + "/assets/publisher/global_b.xml"};

using ToolOutput = testing::AdconfigRun;

// Gives an empty string when the file cannot be opened, so check the text before searching it for
// what must be absent.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class PopulationCommandTest : public ::testing::Test {
 protected:
  // adconfig with `args`; stderr goes to a file, so it is not a terminal.
  ToolOutput adconfig(const std::vector<std::string>& args) {
    // Every run of a test writes the same err.txt; run_adconfig has copied its text into the
    // result before returning, so earlier results stay valid.
    return testing::run_adconfig(args, folder_.path() + "/err.txt");
  }

  // simulate --population over the sample with `options`, then the chain (or chains).
  ToolOutput simulate(std::vector<std::string> options, const std::vector<std::string>& chain = kChain) {
    std::vector<std::string> args = {"simulate", "--plain", "--population", kPopulation};
    args.insert(args.end(), options.begin(), options.end());
    // The documents go last, so compared() can be passed as the chain: its "--" then splits the
    // two lists without cutting off the options, which stand before it.
    args.insert(args.end(), chain.begin(), chain.end());
    return adconfig(args);
  }

  std::string file(const std::string& name) const { return folder_.path() + "/" + name; }

  TempFolder folder_;
};

// Builds the arguments --compare A... -- B...; with two chains of three documents that makes eight
// words.
std::vector<std::string> compared(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> args = {"--compare"};
  args.insert(args.end(), a.begin(), a.end());
  args.push_back("--");
  args.insert(args.end(), b.begin(), b.end());
  return args;
}

TEST_F(PopulationCommandTest, TheSamplePopulationPerSegmentAndOverallWithIntervals) {
  const ToolOutput run = simulate({"--players", "24", "--threads", "2", "--json"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");  // no progress line off a terminal
  const Json report = Json::parse(run.out);
  EXPECT_EQ(report["run"]["players"], 24);
  ASSERT_EQ(report["segments"].size(), 3u);
  int players = 0;
  for (const Json& segment : report["segments"]) players += segment["chain"]["players"].get<int>();
  // A player lost, or counted in two segments, would move the sum away from the 24 asked for.
  EXPECT_EQ(players, 24);
  const Json& figures = report["overall"]["chain"]["figures"];
  for (const char* key : {"impressions.per_session", "impressions.per_player_day", "fill", "fill.fail", "none.share",
                          "busy.share", "rewards.per_session", "revenue.per_session", "revenue.per_1000_sessions"}) {
    SCOPED_TRACE(key);
    // Indexing a const json object with a key it lacks is undefined, so this has to stop the test
    // before the next line.
    ASSERT_TRUE(figures.contains(key));
    const Json& f = figures[key];
    ASSERT_TRUE(f["low"].is_number() && f["high"].is_number());
    EXPECT_LE(f["low"].get<double>(), f["value"].get<double>());
    EXPECT_GE(f["high"].get<double>(), f["value"].get<double>());
  }
  // All the interval checks would hold for a run in which everything is zero, so at least one
  // figure must be positive.
  EXPECT_GT(figures["impressions.per_session"]["value"].get<double>(), 0);
  EXPECT_NEAR(figures["revenue.per_1000_sessions"]["value"].get<double>(),
              1000 * figures["revenue.per_session"]["value"].get<double>(), 1e-9);
  // The text says the same figures.
  const ToolOutput text = simulate({"--players", "24", "--threads", "2"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  // Neither --days nor --seed is given here, so the heading also fixes their defaults: one day and
  // seed 1.
  EXPECT_TRUE(text.out.starts_with("Population " + kPopulation + ": 24 players, 1 day each, seed 1\n")) << text.out;
  for (const char* line :
       {"Overall: 24 players", "Segment commuters:", "Segment evening players:", "Segment offline travellers:",
        "revenue per 1000 sessions", "impressions per session by placement and network:"}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line;
  }
}

// Compares whole JSON texts, so a figure that shifts in its last printed digit with the order of
// adding, across threads or shards, already fails.
TEST_F(PopulationCommandTest, TheSameReportOnAnyNumberOfThreadsAndFromMergedShards) {
  const ToolOutput whole = simulate({"--players", "18", "--days", "2", "--seed", "9", "--threads", "1", "--json"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const ToolOutput threaded = simulate({"--players", "18", "--days", "2", "--seed", "9", "--threads", "4", "--json"});
  EXPECT_EQ(threaded.out, whole.out);
  std::vector<std::string> merge = {"merge", "--json"};
  // The shards are given out of order to show that merge does not depend on the order of its
  // files.
  for (const char* shard : {"3/3", "1/3", "2/3"}) {
    const ToolOutput part = simulate({"--players", "18", "--days", "2", "--seed", "9", "--shard", shard, "--json"});
    ASSERT_EQ(part.exit_code, 0) << part.err;
    // A slash cannot stand in a file name, so only the first character is used: 3/3 is saved as
    // shard3.json.
    const std::string path = file(std::string("shard") + shard[0] + ".json");
    // The unnamed stream is closed at the end of this statement, so its buffer is written out
    // before merge reads the file.
    std::ofstream(path) << part.out;
    merge.push_back(path);
  }
  const ToolOutput merged = adconfig(merge);
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_EQ(merged.out, whole.out);
  // Another seed is another run.
  const ToolOutput other = simulate({"--players", "18", "--days", "2", "--seed", "10", "--json"});
  // A tool that ignored its seed could pass every equality above; this rules that out.
  EXPECT_NE(other.out, whole.out);
}

TEST_F(PopulationCommandTest, MergeRefusesMissingRepeatedAndForeignShards) {
  // Makes one shard report of a four-player run and returns its path. It uses EXPECT because
  // ASSERT returns void and cannot stand in a lambda that returns a value.
  auto shard = [&](const std::string& k_of_m, const std::string& seed) {
    const ToolOutput part = simulate({"--players", "4", "--seed", seed, "--shard", k_of_m, "--json"});
    EXPECT_EQ(part.exit_code, 0) << part.err;
    const std::string path = file("s" + std::to_string(std::hash<std::string>{}(k_of_m + seed)) + ".json");
    std::ofstream(path) << part.out;
    return path;
  };
  const std::string one = shard("1/2", "1");
  const std::string two = shard("2/2", "1");
  // Completes the pair by number but comes from seed 2, so merge must compare the runs and not
  // just count shards.
  const std::string foreign = shard("2/2", "2");
  const ToolOutput whole = simulate({"--players", "4", "--json"});
  const std::string unsharded = file("whole.json");
  std::ofstream(unsharded) << whole.out;
  struct Case {
    std::vector<std::string> files;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{{{one}, "shards missing: 2 of 2"},
                                         {{one, one}, "is given twice"},
                                         {{one, foreign}, "a shard of another run"},
                                         {{unsharded}, "not a shard"},
                                         {{kPopulation}, "not a report"}}) {
    std::vector<std::string> args = {"merge"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ToolOutput run = adconfig(args);
    EXPECT_EQ(run.exit_code, 1) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // The control: the two matching shards do merge, so the refusals above are due to the mix of
  // files and not the files themselves.
  EXPECT_EQ(adconfig({"merge", one, two}).exit_code, 0);
}

TEST_F(PopulationCommandTest, ACompareOfTwoOrderListsGivesEachDifferenceAVerdict) {
  const ToolOutput run = simulate({"--players", "30", "--json"}, compared(kChain, kChainB));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Json report = Json::parse(run.out);
  const Json& overall = report["overall"];
  const Json& a = overall["chain"]["figures"];
  const Json& b = overall["compare"]["figures"];
  const Json& d = overall["difference"]["figures"];
  for (const char* key : {"revenue.per_session", "impressions.fb.per_session", "impressions.admob.per_session"}) {
    SCOPED_TRACE(key);
    EXPECT_NEAR(d[key]["value"].get<double>(), b[key]["value"].get<double>() - a[key]["value"].get<double>(), 1e-9);
    const std::string said = d[key]["verdict"];
    EXPECT_TRUE(said == "better" || said == "worse" || said == "more" || said == "fewer" ||
                said == "no clear difference")
        << said;
  }
  // The second order list puts Audience Network before AdMob: it shows more often, AdMob less,
  // which by itself is neither better nor worse.
  EXPECT_EQ(d["impressions.fb.per_session"]["verdict"], "more");
  EXPECT_EQ(d["impressions.admob.per_session"]["verdict"], "fewer");
  // The text and the page say the same.
  const std::string page = file("compare.html");
  const ToolOutput text = simulate({"--players", "30", "--html", page}, compared(kChain, kChainB));
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("B - A (95% interval)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("verdict"), std::string::npos);
  const std::string html = read_text(page);
  // Stops the test when the page is missing or empty, as the checks for what must be absent would
  // pass on empty text.
  ASSERT_TRUE(html.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(fps::testing::html_nesting_error(html), "");
  EXPECT_EQ(fps::testing::html_outside_reference(html), "");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  for (const char* id : {"run", "overall", "segment-1", "segment-2", "segment-3"}) {
    EXPECT_NE(html.find(std::string("<section id=\"") + id + "\">"), std::string::npos) << id;
  }
  EXPECT_NE(html.find("B - A as a share of A"), std::string::npos);
}

// The "--" between the chains is their split, not the end of the options: a flag after it
// still counts, and a second "--" ends the options there.
TEST_F(PopulationCommandTest, OptionsMayFollowTheSplitAndASecondDoubleDashEndsThem) {
  std::vector<std::string> chains = compared(kChain, kChainB);
  // Placed after the "--" split: if that ended the options, --json would be taken for a document
  // of chain B.
  chains.push_back("--json");
  const ToolOutput flag_after = simulate({"--players", "5"}, chains);
  ASSERT_EQ(flag_after.exit_code, 0) << flag_after.err;
  EXPECT_TRUE(Json::parse(flag_after.out)["overall"].contains("difference"));

  // Replaces the --json at the end with "--" and then adds it again, so the tail becomes chain B,
  // "--", --json.
  chains.back() = "--";
  chains.push_back("--json");
  const ToolOutput ended = simulate({"--players", "5"}, chains);
  EXPECT_EQ(ended.exit_code, 1);
  // With the options ended, --json stands for a document that does not exist, and the message has
  // to name it.
  EXPECT_NE(ended.err.find("--json"), std::string::npos) << ended.err;
}

TEST_F(PopulationCommandTest, BadCommandLinesFailWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  const std::vector<Case> cases = {
      {{"simulate", "--plain", "--population", kPopulation, kChain[0]}, "--players N"},
      {{"simulate", "--plain", "--population", kPopulation, "--players", "0", kChain[0]}, "--players needs"},
      {{"simulate", "--plain", "--population", kPopulation, "--players", "5", "--shard", "4/3", kChain[0]},
       "--shard K"},
      {{"simulate", "--plain", "--population", kPopulation, "--players", "5", "--compare", kChain[0]}, "-- B.xml"},
      {{"simulate", "--plain", "--population", kConfig + "local.xml", "--players", "5", kChain[0]}, "not JSON"},
      {{"simulate", "--plain", "--population", kPopulation, "--players", "5"}, "at least one document"},
      {{"merge"}, "merge needs"},
  };
  for (const Case& c : cases) {
    // Calls adconfig directly because simulate() always adds the sample population, which some
    // rows replace or leave out.
    const ToolOutput run = adconfig(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.says;
    EXPECT_EQ(run.out, "") << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The first newline must be the last character. An empty stderr would also pass, since size()
    // - 1 wraps round to npos, but the check above has then already failed.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

}  // namespace
}  // namespace fps
