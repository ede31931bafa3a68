// The whole session report through the real binary: a session with ads and a won and a lost
// level run, its sections, the same session written as one HTML page, and two runs of it
// with the same seed, script and data folder writing the same log and report but for the
// wall-clock fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/child_process.h"
#include "tests/e2e/game_process.h"
#include "tests/report/html_check.h"

namespace fps::e2e {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Level 1 chosen (its level-selection ad closed after a second), won with four shots into
// its guard, "Next" into the following run, a pause whose ad is closed, then standing in the
// guard's fire until the player dies; each run's objective is read and closed first. AdMob is
// made to fail now and then.
constexpr char kPlayedSession[] =
    "fill admob interstitial 0.5\n"
    "tap Play\nwait 1\ntap Level1\nwait 1\nclose-ad\nwait 6\nwait 3\ntap Okkobj\n"
    "move 1 0 1\naim-at Enemy\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 0.2\nfire\nwait 2\n"
    "tap Next\nwait 1\nclose-ad\nwait 8\ntap Okkobj\n"
    "tap Pause\nwait 1\nclose-ad\ntap Resume\nwait 1\n"
    "move 1 0 2\nwait 230\n";

class SessionReportTest : public ::testing::Test {
 protected:
  std::string data() const { return runner_.folder() + "/data"; }
  GameRunner runner_;
};

TEST_F(SessionReportTest, TheSameSeedScriptAndDataFolderGiveTheSameLogAndReportButTheWallClock) {
  std::vector<GameRun> runs;
  for (int i = 0; i < 2; ++i) {
    fs::remove_all(data());  // the same folder, as empty as the first time
    runs.push_back(runner_.run(kPlayedSession, {"--data", data(), "--seed", "11"}));
    ASSERT_EQ(runs.back().exit_code, 0) << runs.back().stderr_text;
  }
  GameRun& a = runs[0];
  GameRun& b = runs[1];
  ASSERT_GT(a.raw_log.size(), 100u);
  EXPECT_EQ(a.raw_log, b.raw_log);
  // The session did what the comparison is meant to cover: ads shown, levels won and lost.
  ASSERT_EQ(a.report["levels"].size(), 2u) << a.report["levels"].dump();
  EXPECT_EQ(a.report["levels"][0]["outcome"], "won");
  EXPECT_EQ(a.report["levels"][1]["outcome"], "failed");
  EXPECT_FALSE(a.report["ads"]["impressions"].empty());
  for (const char* wall_clock : {"wall_seconds", "speed", "frames"})
    EXPECT_TRUE(a.report.contains(wall_clock)) << wall_clock;
  erase_wall_clock(a.report);
  erase_wall_clock(b.report);
  EXPECT_EQ(a.report, b.report);
}

TEST_F(SessionReportTest, EverySectionOfAPlayedSession) {
  GameRun run = runner_.run(kPlayedSession, {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json& report = run.report;

  // Levels: mode, level, outcome, duration, kills, shots, hits taken, cash after.
  const json& won = report["levels"][0];
  EXPECT_EQ(won["mode"], "levels");
  EXPECT_EQ(won["level"], 1);
  EXPECT_EQ(won["kills"], 1);
  EXPECT_EQ(won["shots_fired"], 4);
  EXPECT_EQ(won["cash"], 500);
  const double win_time = run.time_of("level run: GameManager level 1 won, 1 kills");
  ASSERT_GT(win_time, 0);
  EXPECT_NEAR(won["started"].get<double>() + won["duration"].get<double>(), win_time, 1.0 / 60 + 1e-9);
  const json& lost = report["levels"][1];
  EXPECT_EQ(lost["mode"], "levels");
  EXPECT_EQ(lost["outcome"], "failed");
  EXPECT_GT(lost["hits_taken"].get<int>(), 0);

  // Ads: every moment call on the timeline, the placements' fill rates from the same calls,
  // and each impression at the time the exchange put it on screen.
  const json& ads = report["ads"];
  int calls = 0;
  for (const auto& [moment, counts] : ads["moments"].items()) calls += counts["calls"].get<int>();
  EXPECT_EQ(ads["timeline"].size(), static_cast<std::size_t>(calls));
  const json& pause = ads["placements"]["pause"];
  EXPECT_EQ(pause["walked"],
            ads["moments"]["pause"]["calls"].get<int>() - ads["moments"]["pause"]["suppressed"].get<int>());
  int shows = 0;
  for (const auto& [network, formats] : ads["networks"].items()) {
    for (const auto& [format, book] : formats.items()) {
      shows += book["shows"].get<int>();
      if (book["requests"].get<int>() > 0) {
        EXPECT_DOUBLE_EQ(book["fill_rate"].get<double>(), book["fills"].get<double>() / book["requests"].get<double>());
      }
    }
  }
  EXPECT_EQ(ads["impressions"].size(), static_cast<std::size_t>(shows));

  // Banners on screen for part of the session; the chain offline: the local document only.
  double banner_seconds = 0;
  for (const auto& [network, entry] : report["banners"].items()) banner_seconds += entry["seconds"].get<double>();
  EXPECT_GT(banner_seconds, 0);
  EXPECT_LE(banner_seconds, 3 * report["real_time"].get<double>());
  // They are the books' seconds of each network's banners and rectangles, by position.
  for (const auto& [network, formats] : ads["networks"].items()) {
    double booked = 0;
    for (const char* format : {"banner", "rectangle"}) {
      if (formats.contains(format)) booked += formats[format]["seconds"].get<double>();
    }
    const double listed = report["banners"].contains(network) ? report["banners"][network]["seconds"].get<double>() : 0;
    EXPECT_NEAR(listed, booked, 1e-9) << network;
  }
  EXPECT_EQ(report["config_chain"]["online_at_start"], false);
  EXPECT_EQ(report["config_chain"]["online_at_end"], false);
  EXPECT_EQ(report["config_chain"]["documents"][0]["applied"], true);
  EXPECT_EQ(report["config_chain"]["documents"][0]["why_not"], nullptr);
  EXPECT_EQ(report["config_chain"]["documents"][1]["requested"], false);
  EXPECT_EQ(report["config_chain"]["documents"][1]["why_not"], "offline when the local document was applied");
  EXPECT_EQ(report["config_chain"]["documents"][2]["why_not"], "the account document was not applied");
  EXPECT_EQ(report["promo_cache"]["downloads"], 0);
  EXPECT_GT(report["speed"]["game_seconds_per_wall_second"].get<double>(), 0);
  EXPECT_TRUE(report["log"]["errors"].is_number());
}

// The chain decides online or offline once, after the shipped document: a phone that comes
// online later is online at the end but not at the start, and nothing more was asked for.
TEST_F(SessionReportTest, TheChainSaysTheConnectionAtItsStartAndAtTheEnd) {
  GameRun run = runner_.run("wait 2\nconnectivity wifi\nwait 1\n", {"--fresh"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json& chain = run.report["config_chain"];
  EXPECT_EQ(chain["online_at_start"], false);
  EXPECT_EQ(chain["online_at_end"], true);
  EXPECT_EQ(chain["documents"][1]["requested"], false);
  EXPECT_EQ(chain["documents"][1]["why_not"], "offline when the local document was applied");
}

// The closing summary comes after the log, on stderr, in one block.
TEST_F(SessionReportTest, TheClosingSummaryFollowsTheLogOnStderr) {
  const std::string script = runner_.folder() + "/played.txt";
  std::ofstream(script) << kPlayedSession;
  GameRun run = runner_.run_raw({"--fresh", "--script", script, "--report", runner_.folder() + "/r.json"});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const json report = json::parse(read_text(runner_.folder() + "/r.json"));
  const std::size_t summary = run.stderr_text.find("Session summary (end of script)\n");
  ASSERT_NE(summary, std::string::npos) << run.stderr_text.substr(0, 500);
  const std::string block = run.stderr_text.substr(summary);
  // Nothing of the log after it: every line of the block is one of its own.
  EXPECT_EQ(run.stderr_text.find("\n[", summary), std::string::npos);
  const std::string levels = "  levels    2 played: level 1 won, level " +
                             std::to_string(report["levels"][1]["level"].get<int>()) + " failed\n";
  EXPECT_NE(block.find(levels), std::string::npos) << block;
  EXPECT_NE(block.find("  time      "), std::string::npos);
  EXPECT_NE(block.find(" wall time\n"), std::string::npos);
  EXPECT_NE(block.find("  moments   "), std::string::npos);
  EXPECT_NE(block.find("  networks  "), std::string::npos);
  EXPECT_NE(block.find("  rewards   0\n"), std::string::npos);
  const std::string log_line = "  log       " + std::to_string(report["log"]["errors"].get<int>()) + " error";
  EXPECT_NE(block.find(log_line), std::string::npos) << block;
  EXPECT_LE(std::count(block.begin(), block.end(), '\n'), 8);
}

TEST_F(SessionReportTest, AnHtmlReportIsOneSelfContainedPageOfTheSameSections) {
  const std::string page = runner_.folder() + "/report.html";
  const std::string script = runner_.folder() + "/played.txt";
  std::ofstream(script) << kPlayedSession;
  GameRun run = runner_.run_raw({"--fresh", "--script", script, "--log", runner_.folder() + "/log", "--report", page});
  ASSERT_EQ(run.exit_code, 0) << run.stderr_text;
  const std::string html = read_text(page);
  ASSERT_TRUE(html.starts_with("<!DOCTYPE html>")) << html.substr(0, 200);
  EXPECT_EQ(fps::testing::html_nesting_error(html), "");
  EXPECT_EQ(fps::testing::html_outside_reference(html), "");
  EXPECT_EQ(html.find("http://"), html.find("http://127.0.0.1:8642/"));  // addresses only as text
  for (const char* id :
       {"summary", "config_chain", "promo_cache", "ads", "banners", "levels", "log", "scenes", "settings"}) {
    EXPECT_NE(html.find(std::string("<section id=\"") + id + "\">"), std::string::npos) << id;
  }
  EXPECT_NE(html.find("Waterfall per placement"), std::string::npos);
  EXPECT_NE(html.find("Impressions per network over time"), std::string::npos);
  EXPECT_NE(html.find("Level outcomes"), std::string::npos);
  EXPECT_NE(html.find("<td>won</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>failed</td>"), std::string::npos);

  // The page says what the JSON of the same session says: each book a row of the networks
  // table in its column order, each shown count of the placements.
  GameRun same = runner_.run(kPlayedSession, {"--fresh"});
  ASSERT_EQ(same.exit_code, 0) << same.stderr_text;
  for (const auto& [network, formats] : same.report["ads"]["networks"].items()) {
    for (const auto& [format, book] : formats.items()) {
      const std::string row = fps::testing::book_row(network, format, book);
      EXPECT_NE(html.find(row), std::string::npos) << row;
    }
  }
  for (const auto& [moment, p] : same.report["ads"]["placements"].items()) {
    const std::string row = "<tr><td>" + moment + "</td><td>" + std::to_string(p["walked"].get<int>()) + "</td><td>" +
                            std::to_string(p["shown"].get<int>()) + "</td><td>" +
                            std::to_string(p["missed"].get<int>()) + "</td>";
    EXPECT_NE(html.find(row), std::string::npos) << row;
  }
}

}  // namespace
}  // namespace fps::e2e
