#include "report/html_report.h"

#include <algorithm>
#include <cctype>

#include "report/html_page.h"
#include "report/svg_chart.h"

namespace fps::app {
namespace {

using nlohmann::json;

const json& member(const json& object, const char* key) {
  static const json kNull;
  return object.is_object() && object.contains(key) ? object[key] : kNull;
}

std::string summary(const json& report) {
  json top = json::object();
  for (const char* key : {"seed", "frames", "real_time", "game_time", "wall_seconds", "quit", "ended_by", "log_lines"}) {
    if (report.contains(key)) top[key] = report[key];
  }
  for (const auto& [key, value] : member(report, "speed").items()) top[key] = value;
  return key_value_table(top);
}

// The waterfall per placement: what each moment's calls ended in, keyword by keyword.
std::string placements(const json& ads) {
  std::vector<StackedBar> bars;
  for (const auto& [moment, counts] : member(ads, "moments").items()) {
    StackedBar bar{moment, {}};
    for (const auto& [keyword, n] : member(counts, "shows").items()) bar.parts.push_back({keyword, n.get<double>()});
    const int suppressed = member(counts, "suppressed").is_number() ? counts["suppressed"].get<int>() : 0;
    if (suppressed > 0) bar.parts.push_back({"off", static_cast<double>(suppressed)});
    bars.push_back(std::move(bar));
  }
  std::string out = svg_stacked_bars("Waterfall per placement: what each call showed", bars, "calls");
  json rows = json::array();
  for (const auto& [moment, p] : member(ads, "placements").items()) {
    json row = {{"moment", moment}};
    for (const auto& [key, value] : p.items()) row[key] = value;
    rows.push_back(std::move(row));
  }
  out += rows_table(rows);
  json networks = json::array();
  for (const auto& [network, formats] : member(ads, "networks").items()) {
    for (const auto& [format, book] : formats.items()) {
      json row = {{"network", network}, {"format", format}};
      for (const auto& [key, value] : book.items()) row[key] = value;
      networks.push_back(std::move(row));
    }
  }
  out += "<h3>Networks</h3>" + rows_table(networks);
  std::vector<std::pair<double, std::string>> shows;
  for (const auto& show : member(ads, "impressions")) {
    shows.emplace_back(show["time"].get<double>(), show["network"].get<std::string>());
  }
  out += svg_step_lines("Impressions per network over time", "real seconds", "impressions", cumulative_series(shows));
  out += "<h3>Timeline of placement moments</h3>" + rows_table(member(ads, "timeline"));
  return out;
}

std::string levels(const json& runs) {
  std::vector<StackedBar> bars;
  int n = 0;
  for (const auto& run : runs) {
    ++n;
    const std::string label = "#" + std::to_string(n) + " " + json_text(member(run, "mode")) + " " +
                              json_text(member(run, "level"));
    const double duration = member(run, "duration").is_number() ? run["duration"].get<double>() : 0;
    bars.push_back({label, {{json_text(member(run, "outcome")), std::max(duration, 0.0)}}});
  }
  return svg_stacked_bars("Level outcomes (bar: seconds played)", bars, "s") + rows_table(runs);
}

std::string banners(const json& section) {
  json rows = json::array();
  std::vector<StackedBar> bars;
  for (const auto& [network, entry] : section.items()) {
    rows.push_back({{"network", network}, {"seconds", entry["seconds"]}, {"positions", entry["positions"]}});
    bars.push_back({network, {{network, entry["seconds"].get<double>()}}});
  }
  return svg_stacked_bars("Banner time on screen", bars, "s") + rows_table(rows);
}

std::string chain(const json& section) {
  json top = json::object();
  for (const auto& [key, value] : section.items()) {
    if (key != "documents") top[key] = value;
  }
  return key_value_table(top) + rows_table(member(section, "documents"));
}

std::string cache(const json& section) {
  json top = json::object();
  for (const auto& [key, value] : section.items()) {
    if (key != "entries") top[key] = value;
  }
  return key_value_table(top) + rows_table(member(section, "entries"));
}

std::string log_lines(const json& section) {
  return key_value_table(json{{"errors", member(section, "errors")}, {"warnings", member(section, "warnings")}}) +
         "<h3>Errors</h3>" + rows_table(member(section, "error_lines")) + "<h3>Warnings</h3>" +
         rows_table(member(section, "warning_lines"));
}

}  // namespace

bool is_html_path(const std::string& path) {
  std::string lower = path;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".html") || lower.ends_with(".htm");
}

std::string session_report_html(const json& report) {
  HtmlPage page("fps-game session report");
  page.add_section("summary", "Session", summary(report));
  if (report.contains("config_chain")) page.add_section("config_chain", "Configuration chain", chain(report["config_chain"]));
  if (report.contains("promo_cache")) page.add_section("promo_cache", "Promotion cache", cache(report["promo_cache"]));
  if (report.contains("ads")) page.add_section("ads", "Ads", placements(report["ads"]));
  if (report.contains("banners")) page.add_section("banners", "Banners", banners(report["banners"]));
  if (report.contains("levels")) page.add_section("levels", "Levels", levels(report["levels"]));
  if (report.contains("log")) page.add_section("log", "Errors and warnings", log_lines(report["log"]));
  if (report.contains("scenes")) page.add_section("scenes", "Scenes", rows_table(report["scenes"]));
  if (report.contains("settings")) page.add_section("settings", "Settings", key_value_table(report["settings"]));
  return page.html();
}

}  // namespace fps::app
