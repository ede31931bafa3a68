#pragma once
// The session report: one JSON object written at the end of a run. Each top-level key is a
// section made by its own function, so a feature adds its section with add() and nothing
// else changes.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/result.h"

namespace fps {
class SettingsStore;
}

namespace fps::app {

class ReportSubject;

class SessionReport {
 public:
  using Section = std::function<nlohmann::json(ReportSubject& session)>;

  // A second section of the same name replaces the first. The report lists its keys sorted
  // by name, so the file reads the same from run to run.
  void add(std::string name, Section section);
  nlohmann::json build(ReportSubject& session) const;

 private:
  std::vector<std::pair<std::string, Section>> sections_;
};

// seed, frames, real_time, game_time, wall_seconds, quit, ended_by, scenes, settings,
// log_lines.
SessionReport standard_report(std::uint64_t seed);

// Every key of the store by name: integers as numbers, texts as strings.
nlohmann::json settings_section(SettingsStore& store);

// Writes the report to `path`: pretty-printed JSON with a final line break, or the HTML page
// of html_report.h when the path ends in ".html" or ".htm".
Status write_report(const nlohmann::json& report, const std::string& path);

}  // namespace fps::app
