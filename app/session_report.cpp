/*
 * Assembles the end-of-run JSON object from named section functions and writes it to disk as JSON
 * or as an HTML page. The standard sections are only registered at first: nothing is read from the
 * session until build calls each one, so the end reason, the times and the line count are those of
 * the moment of building.
 */
#include "app/session_report.h"

#include <climits>
#include <fstream>

#include "app/html_report.h"
#include "app/session.h"
#include "platform/settings.h"

namespace fps::app {

void SessionReport::add(std::string name, Section section) {
  for (auto& [existing, fn] : sections_) {
    if (existing == name) {
      fn = std::move(section);
      return;
    }
  }
  sections_.emplace_back(std::move(name), std::move(section));
}

nlohmann::json SessionReport::build(Session& session) const {
  nlohmann::json report = nlohmann::json::object();
  for (const auto& [name, section] : sections_) report[name] = section(session);
  return report;
}

nlohmann::json settings_section(SettingsStore& store) {
  nlohmann::json values = nlohmann::json::object();
  for (const std::string& key : store.keys()) {
    // An integer reads back the same whatever the fallback; a text gives each fallback back.
    const int low = store.get_int(key, INT_MIN);
    // A stored 7 gives 7 for both reads and is reported as a number; a text gives INT_MIN and then
    // INT_MAX, so the mismatch marks it as a string.
    const int high = store.get_int(key, INT_MAX);
    if (low == high) {
      values[key] = low;
    } else {
      values[key] = store.get_string(key);
    }
  }
  return values;
}

SessionReport standard_report(std::uint64_t seed) {
  SessionReport report;
  report.add("seed", [seed](Session&) { return nlohmann::json(seed); });
  report.add("frames", [](Session& s) { return nlohmann::json(s.runtime().frame_count()); });
  report.add("real_time", [](Session& s) { return nlohmann::json(s.runtime().real_time()); });
  report.add("game_time", [](Session& s) { return nlohmann::json(s.runtime().game_time()); });
  report.add("wall_seconds", [](Session& s) { return nlohmann::json(s.wall_seconds()); });
  report.add("quit", [](Session& s) {
    // Only these two ends count as a quit; a finished script, the time limit or a closed window
    // gives false.
    return nlohmann::json(s.end() == SessionEnd::DeviceQuit || s.end() == SessionEnd::ScriptQuit);
  });
  report.add("ended_by", [](Session& s) { return nlohmann::json(session_end_name(s.end())); });
  report.add("scenes", [](Session& s) {
    nlohmann::json loads = nlohmann::json::array();
    for (const SceneLoad& load : s.scene_loads()) {
      loads.push_back({{"name", load.name}, {"index", load.index}, {"mode", load.mode}, {"real_time", load.real_time}});
    }
    return loads;
  });
  report.add("settings", [](Session& s) { return settings_section(s.runtime().settings()); });
  report.add("log_lines", [](Session& s) { return nlohmann::json(s.log_lines()); });
  return report;
}

Status write_report(const nlohmann::json& report, const std::string& path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Error{"cannot write the report " + path};
  if (is_html_path(path)) {
    out << session_report_html(report);
  } else {
    out << report.dump(2) << '\n';
  }
  // Flushing pushes the buffered bytes out now, so a write that fails late, as on a full disk, is
  // caught by the check below.
  out.flush();
  if (!out) return Error{"cannot write the report " + path};
  return ok_status();
}

}  // namespace fps::app
