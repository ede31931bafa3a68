/*
 * Runs the real game binary for a test and turns what it leaves behind into a GameRun that the
 * test can query. GameRunner::run writes the script to a file, adds the headless, log and report
 * options, and hands over to run_raw, which starts the program and captures its status and stderr.
 * Back in run, the log is split into timed lines and the report parsed. The GameRun queries then
 * search those lines, and the free functions build script lines for ad fill rates or strip timing
 * from a report.
 */
#include "tests/e2e/game_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "sim/ads/ad_exchange.h"
#include "tests/e2e/child_process.h"

namespace fps::e2e {
namespace {

// Empty text gives no lines, and a final newline adds no empty one, so an absent log yields an
// empty raw_log.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// For "admob" this gives "fill admob 1" and a 0 line for every other network; a keyword that
// matches no network turns them all off.
std::string fill_only(const std::string& keyword) {
  std::string lines;
  for (int n = 0; n < kAdNetworkCount; ++n) {
    const std::string other = network_key(static_cast<AdNetwork>(n));
    lines += "fill " + other + (other == keyword ? " 1\n" : " 0\n");
  }
  return lines;
}

std::string no_full_screen_ads() {
  std::string lines;
  for (int n = 0; n < kAdNetworkCount; ++n) {
    const std::string network = network_key(static_cast<AdNetwork>(n));
    lines += "fill " + network + " interstitial 0\nfill " + network + " video 0\n";
  }
  return lines;
}

// Removes what depends on the machine's speed, so that reports of two equal sessions compare
// equal. An object under frames shrinks to its count; called again, the function changes nothing
// more.
void erase_wall_clock(nlohmann::json& report) {
  report.erase("wall_seconds");
  report.erase("speed");
  if (report.contains("frames") && report["frames"].is_object()) report["frames"] = report["frames"]["count"];
}

bool GameRun::logged(const std::string& text) const { return count(text) > 0; }

// The last pause or resume line decides, so an ad that was closed again does not count.
bool GameRun::ended_behind_an_ad() const {
  bool behind = false;
  for (const LogLine& line : log) {
    if (line.text == "device: app paused") behind = true;
    if (line.text == "device: app resumed") behind = false;
  }
  return behind;
}

// Gives the first exact match, or -1 when there is none, so callers should check for -1 before
// using the time as a starting point.
double GameRun::time_of(const std::string& text) const {
  for (const auto& line : log) {
    if (line.text == text) return line.time;
  }
  return -1;
}

double GameRun::last_time_of(const std::string& text) const {
  double time = -1;
  for (const auto& line : log) {
    if (line.text == text) time = line.time;
  }
  return time;
}

int GameRun::count(const std::string& text) const {
  int n = 0;
  for (const auto& line : log) n += line.text == text ? 1 : 0;
  return n;
}

std::vector<std::string> GameRun::lines_starting(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& line : log) {
    if (line.text.starts_with(prefix)) found.push_back(line.text);
  }
  return found;
}

std::vector<std::string> GameRun::sdk_shows_after(double time) const {
  std::vector<std::string> shows;
  for (const auto& line : log) {
    if (line.time < time || !line.text.starts_with("sdk ")) continue;
    if (line.text.find(" show interstitial") != std::string::npos ||
        line.text.find(" show video") != std::string::npos) {
      shows.push_back(line.text);
    }
  }
  return shows;
}

GameRun GameRunner::run(const std::string& script, std::vector<std::string> args) {
  // run_raw raises the same counter again, so a fresh runner's first session writes run1.log but
  // stderr2; no two runs share a file.
  const std::string base = folder_.path() + "/run" + std::to_string(++runs_);
  if (!script.empty()) {
    std::ofstream(base + ".script") << script;
    args.insert(args.begin(), {"--script", base + ".script"});
  }
  // Headless even where a display is present: these sessions step a fixed 1/60 s.
  args.insert(args.end(), {"--headless", "--log", base + ".log", "--report", base + ".json"});
  GameRun result = run_raw(args);
  result.raw_log = split_lines(read_text(base + ".log"));
  for (const auto& line : result.raw_log) {
    LogLine entry;
    const auto close = line.find("] ");
    if (line.starts_with("[") && close != std::string::npos) {
      // For "[1.5] ui: pressed Play" the bracket closes at index 4, so the time is 1.5 and the
      // text starts at index 6.
      entry.time = std::atof(line.substr(1, close - 1).c_str());
      entry.text = line.substr(close + 2);
    } else {
      entry.text = line;
    }
    result.log.push_back(entry);
  }
  const std::string report = read_text(base + ".json");
  // With exceptions off, a report cut short becomes a discarded value instead of ending the test
  // program.
  if (!report.empty()) result.report = nlohmann::json::parse(report, nullptr, false);
  EXPECT_FALSE(result.ended_behind_an_ad()) << "the session left a full-screen ad on screen:\n" << script;
  return result;
}

GameRun GameRunner::run_raw(const std::vector<std::string>& args) {
  const std::string err = folder_.path() + "/stderr" + std::to_string(++runs_);
  GameRun result;
  std::vector<std::string> argv = {std::string(FPS_BIN_DIR) + "/fps-game"};
  argv.insert(argv.end(), args.begin(), args.end());
  result.exit_code = run_child(argv, {{2, err}, {1, "/dev/null"}});
  result.stderr_text = read_text(err);
  return result;
}

}  // namespace fps::e2e
