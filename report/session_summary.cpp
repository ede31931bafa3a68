/*
 * Condenses the JSON report into a few lines of plain text. session_summary prints the lines in a
 * fixed order, and a helper per topic turns its part of the report into a phrase. Missing parts
 * read as null through member() and come out as 0 or as a phrase such as "none played", so a
 * partial report still gives a full summary.
 */
#include "report/session_summary.h"

#include <cstdio>

#include "report/json_member.h"

namespace fps::app {
namespace {

using nlohmann::json;

// A fraction is cut off, not rounded: 2.9 gives 2.
int whole(const json& value) { return value.is_number() ? value.get<int>() : 0; }

// Formats 12.34 as "12.3 s" by default; a value that is not a number gives "0.0 s". snprintf cuts
// the text off at the buffer's size.
std::string seconds(const json& value, int decimals = 1) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f s", decimals, value.is_number() ? value.get<double>() : 0.0);
  return text;
}

std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// "won", "failed"; a run the session left before its end has none.
std::string outcome_text(const json& outcome) {
  if (!outcome.is_string() || outcome == "none") return "not finished";
  return outcome.get<std::string>();
}

// Two runs read like "2 played: level 3 won, level 4 not finished".
std::string levels_line(const json& runs) {
  if (!runs.is_array() || runs.empty()) return "none played";
  std::string line = std::to_string(runs.size()) + " played:";
  bool first = true;
  for (const json& run : runs) {
    // A run without a mode is taken as "levels", which is printed in the singular; other modes
    // keep their name.
    const std::string mode = member(run, "mode").is_string() ? run["mode"].get<std::string>() : "levels";
    line += std::string(first ? " " : ", ") + (mode == "levels" ? "level" : mode) + " " +
            std::to_string(whole(member(run, "level"))) + " " + outcome_text(member(run, "outcome"));
    first = false;
  }
  return line;
}

// A moment with 5 walked, 3 shown and 2 missed reads as its name followed by "3 of 5 (2 missed)".
std::string moments_line(const json& placements) {
  std::string line;
  for (const auto& [moment, p] : placements.items()) {
    const int walked = whole(member(p, "walked"));
    const int skipped = whole(member(p, "skipped_platform"));
    const int busy = whole(member(p, "busy"));
    // A moment with only skipped or busy calls is still listed, as "0 of 0" and the reason.
    if (walked == 0 && skipped == 0 && busy == 0) continue;
    std::string part = moment + " " + std::to_string(whole(member(p, "shown"))) + " of " + std::to_string(walked);
    if (const int missed = whole(member(p, "missed")); missed > 0) part += " (" + std::to_string(missed) + " missed)";
    if (busy > 0) part += " (" + std::to_string(busy) + " with an ad already up)";
    if (skipped > 0) part += " (" + std::to_string(skipped) + " not on this platform)";
    line += (line.empty() ? "" : ", ") + part;
  }
  return line.empty() ? "no moment called" : line;
}

// Does two jobs in one walk over the books: returns the text of the shows and adds the rewards to
// the caller's counter. Formats are joined by commas and networks by semicolons.
std::string networks_line(const json& ads, int& rewards) {
  std::string line;
  for (const auto& [network, formats] : member(ads, "networks").items()) {
    std::string part;
    for (const auto& [format, book] : formats.items()) {
      // Added before the test on shows, so rewards of a format without shows count too.
      rewards += whole(member(book, "rewards"));
      if (const int shows = whole(member(book, "shows")); shows > 0) {
        part += (part.empty() ? "" : ", ") + std::to_string(shows) + " " + format;
      }
    }
    if (!part.empty()) line += (line.empty() ? "" : "; ") + network + " " + part;
  }
  int house = 0;
  // The house card's count is taken from the timeline, not from the network books; the comparison
  // adds 1 for a match and 0 otherwise.
  for (const json& call : member(ads, "timeline")) house += member(call, "shown") == "myinster";
  if (house > 0) line += (line.empty() ? "" : "; ") + std::string("myinster ") + std::to_string(house);
  return line.empty() ? "nothing shown" : line;
}

}  // namespace

std::string session_summary(const json& report) {
  const json& ads = member(report, "ads");
  const json& log = member(report, "log");
  int rewards = 0;
  // Has to run before the rewards line is written, because this call fills in rewards. Its text is
  // kept until its own line is due.
  const std::string networks = networks_line(ads, rewards);
  std::string out = "Session summary (" +
                    (member(report, "ended_by").is_string() ? report["ended_by"].get<std::string>() : "ended") + ")\n";
  out += "  time      " + seconds(member(report, "game_time")) + " of game time, " +
         seconds(member(report, "real_time")) + " on the real clock, " + seconds(member(report, "wall_seconds"), 2) +
         " wall time\n";
  out += "  levels    " + levels_line(member(report, "levels")) + "\n";
  out += "  moments   " + moments_line(member(ads, "placements")) + "\n";
  out += "  networks  " + networks + "\n";
  out += "  rewards   " + std::to_string(rewards) + "\n";
  out += "  log       " + plural(whole(member(log, "errors")), "error", "errors") + ", " +
         plural(whole(member(log, "warnings")), "warning", "warnings") + "\n";
  return out;
}

}  // namespace fps::app
