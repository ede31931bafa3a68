#pragma once
// Runs build/bin/fps-game as a child process and reads back what it wrote: the exit status,
// what it printed on stderr, the session log (one entry per line, its clock stamp split off)
// and the session report.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/testing.h"

namespace fps::e2e {

struct LogLine {
  double time = 0;  // the "[S.SSS]" stamp
  std::string text;
};

struct GameRun {
  int exit_code = -1;
  std::string stderr_text;
  std::vector<std::string> raw_log;  // the log file's lines as written
  std::vector<LogLine> log;
  nlohmann::json report;  // null when no report was written

  bool logged(const std::string& text) const;
  // Whether the session ended with a network's full-screen ad in front of the game (the
  // last "device: app paused" has no "device: app resumed" after it).
  bool ended_behind_an_ad() const;
  // The stamp of the first line that equals `text`; -1 when there is none.
  double time_of(const std::string& text) const;
  // The stamp of the last line that equals `text`; -1 when there is none.
  double last_time_of(const std::string& text) const;
  int count(const std::string& text) const;
  // The lines starting with `prefix`, in order.
  std::vector<std::string> lines_starting(const std::string& prefix) const;
  // The full-screen "show" lines (interstitial and video) of every network's SDK stamped
  // `time` or later, in order.
  std::vector<std::string> sdk_shows_after(double time) const;
};

// Takes out of a report what the wall clock decides ("wall_seconds", "speed" and the
// timings of "frames", whose count stays), so two runs of one session compare equal.
void erase_wall_clock(nlohmann::json& report);

// Script lines that leave `keyword` the one ad network that fills: "fill NET 0" for every
// other network, every format ("fill NET 1" for `keyword` itself).
std::string fill_only(const std::string& keyword);

// Script lines that let no network fill an interstitial or a rewarded video ("fill NET
// interstitial 0" and "fill NET video 0" for every network): a session whose script is about
// the game, not its ads, so no full-screen ad stands in front of the game and takes the input.
std::string no_full_screen_ads();

// A folder per test for scripts, logs and reports.
class GameRunner {
 public:
  // Runs fps-game with `script` (written to a file and passed as --script, unless empty),
  // --log and --report in this runner's folder, and `args`. A session that ends behind a
  // full-screen ad fails the test: a script closes its ads (or sets the fills to 0).
  GameRun run(const std::string& script, std::vector<std::string> args = {});
  // Runs fps-game with exactly `args` (no script, log or report of the runner's own).
  GameRun run_raw(const std::vector<std::string>& args);
  const std::string& folder() const { return folder_.path(); }

 private:
  TempFolder folder_;
  int runs_ = 0;
};

}  // namespace fps::e2e
