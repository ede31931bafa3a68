/*
 * Builds the session report from named section functions and writes it out as JSON or HTML.
 * standard_report registers the basic sections; their functions run later, when build() is given
 * the session, so the values are those at that moment.
 */
#include "report/session_report.h"

#include <climits>
#include <fstream>

#include "platform/settings.h"
#include "report/html_report.h"
#include "report/report_subject.h"

namespace fps::app {

// A replaced section keeps its place in the list, and with it its turn in build().
void SessionReport::add(std::string name, Section section) {
  for (auto& [existing, fn] : sections_) {
    if (existing == name) {
      fn = std::move(section);
      return;
    }
  }
  sections_.emplace_back(std::move(name), std::move(section));
}

nlohmann::json SessionReport::build(ReportSubject& session) const {
  nlohmann::json report = nlohmann::json::object();
  for (const auto& [name, section] : sections_) report[name] = section(session);
  return report;
}

nlohmann::json settings_section(SettingsStore& store) {
  nlohmann::json values = nlohmann::json::object();
  for (const std::string& key : store.keys()) {
    // An integer reads back the same whatever the fallback; a text gives each fallback back.
    const int low = store.get_int(key, INT_MIN);
    // A stored 7 reads as 7 both times and stays a number. A text reads as INT_MIN and then
    // INT_MAX, so it goes to get_string.
    const int high = store.get_int(key, INT_MAX);
    if (low == high) {
      values[key] = low;
    } else {
      values[key] = store.get_string(key);
    }
  }
  return values;
}

// Sections added later under one of these names take over, as when "frames" becomes an object
// instead of a plain count.
SessionReport standard_report(std::uint64_t seed) {
  SessionReport report;
  // The seed is captured by value because the function outlives this call.
  report.add("seed", [seed](ReportSubject&) { return nlohmann::json(seed); });
  report.add("frames", [](ReportSubject& s) { return nlohmann::json(s.runtime().frame_count()); });
  report.add("real_time", [](ReportSubject& s) { return nlohmann::json(s.runtime().real_time()); });
  report.add("game_time", [](ReportSubject& s) { return nlohmann::json(s.runtime().game_time()); });
  report.add("wall_seconds", [](ReportSubject& s) { return nlohmann::json(s.wall_seconds()); });
  report.add("quit", [](ReportSubject& s) { return nlohmann::json(s.ended_by_quit()); });
  report.add("ended_by", [](ReportSubject& s) { return nlohmann::json(s.ended_by()); });
  report.add("scenes", [](ReportSubject& s) {
    nlohmann::json loads = nlohmann::json::array();
    for (const SceneLoad& load : s.scene_loads()) {
      loads.push_back({{"name", load.name}, {"index", load.index}, {"mode", load.mode}, {"real_time", load.real_time}});
    }
    return loads;
  });
  report.add("settings", [](ReportSubject& s) { return settings_section(s.runtime().settings()); });
  report.add("log_lines", [](ReportSubject& s) { return nlohmann::json(s.log_lines()); });
  return report;
}

Status write_report(const nlohmann::json& report, const std::string& path) {
  // Binary mode keeps line breaks as written on platforms that would translate them.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Error{"cannot write the report " + path};
  if (is_html_path(path)) {
    out << session_report_html(report);
  } else {
    out << report.dump(2) << '\n';
  }
  // Output is buffered, so a failed write, as on a full disk, may show only after the flush; the
  // stream is checked after it.
  out.flush();
  if (!out) return Error{"cannot write the report " + path};
  return ok_status();
}

}  // namespace fps::app
