/*
 * Turns the JSON session report into one HTML page: session_report_html adds the summary, then
 * passes the sections it finds in the report to helpers that return tables and charts as HTML
 * text. Optional parts are read through member(), whose null has no elements, so loops over a
 * missing part run zero times. The ad charts share one shape, a StackedBar per moment or format,
 * whose parts are merged by add_part and put in order by sort_parts once the counting is done. No
 * state outlives a call.
 */
#include "report/html_report.h"

#include <algorithm>
#include <cctype>

#include "report/html_page.h"
#include "report/json_member.h"
#include "report/svg_chart.h"

namespace fps::app {
namespace {

using nlohmann::json;

// Gathers the scalar facts of the run into one flat object and tabulates it. The keys of "speed"
// are lifted to the top level beside the others, so they must not reuse a name copied before them.
std::string summary(const json& report) {
  json top = json::object();
  for (const char* key :
       {"seed", "ended_by", "quit", "game_time", "real_time", "wall_seconds", "frames", "log_lines"}) {
    if (!report.contains(key)) continue;
    // "frames" is a section of its own; its count stands here.
    top[key] = report[key].is_object() ? member(report[key], "count") : report[key];
  }
  for (const auto& [key, value] : member(report, "speed").items()) top[key] = value;
  return key_value_table(
      top, {"seed", "ended_by", "quit", "game_time", "real_time", "wall_seconds", "frames",
            "game_seconds_per_wall_second", "real_seconds_per_wall_second", "frames_per_wall_second", "log_lines"});
}

// The labels of a waterfall in their fixed order: the networks, the house card, StartApp's
// fallback, then what is not a show.
int label_rank(const std::string& label) {
  // The rank is the position in the fixed list. A label that is not in it gets the list's size,
  // one past the last position, and so sorts behind the known ones: with 6 fixed labels an unknown
  // one ranks 6.
  const std::vector<std::string> fixed = fixed_colour_labels();
  const auto at = std::find(fixed.begin(), fixed.end(), label);
  return static_cast<int>(at - fixed.begin());
}

// Keeps one part per label in a bar: a known label has the value added, a new one is appended.
// Adding ("startapp", 1) twice leaves one part of 2, not two parts of 1.
void add_part(StackedBar& bar, const std::string& label, double value) {
  for (BarPart& part : bar.parts) {
    if (part.label == label) {
      part.value += value;
      return;
    }
  }
  bar.parts.push_back({label, value});
}

// The sort has to be stable because labels outside the fixed list share one rank; they keep the
// order in which add_part first met them.
void sort_parts(std::vector<StackedBar>& bars) {
  for (StackedBar& bar : bars) {
    std::stable_sort(bar.parts.begin(), bar.parts.end(),
                     [](const BarPart& a, const BarPart& b) { return label_rank(a.label) < label_rank(b.label); });
  }
}

// The waterfall from the moments' counts, for a report without a timeline.
std::vector<StackedBar> counted_waterfall(const json& ads) {
  std::vector<StackedBar> bars;
  for (const auto& [moment, counts] : member(ads, "moments").items()) {
    StackedBar bar{moment, {}};
    // Counts under "shows" must be numbers, since get<double>() throws on other types.
    for (const auto& [keyword, n] : member(counts, "shows").items()) add_part(bar, keyword, n.get<double>());
    // Suppressed calls become a part named "off": shows of {"startapp": 3} with 2 suppressed give
    // a bar of 3 and 2, 5 in total.
    if (member(counts, "suppressed").is_number()) add_part(bar, "off", counts["suppressed"].get<double>());
    if (!bar.parts.empty()) bars.push_back(std::move(bar));
  }
  sort_parts(bars);
  return bars;
}

}  // namespace

// Counts the calls of the timeline: one bar per moment, in the order the moments first occur, with
// 1 added per call to the part for what was shown. Three calls at one moment showing startapp,
// myinster, startapp give that bar startapp 2 and myinster 1.
std::vector<StackedBar> waterfall_bars(const json& timeline) {
  std::vector<StackedBar> bars;
  for (const auto& call : timeline) {
    const std::string moment = json_text(member(call, "moment"));
    std::string shown = json_text(member(call, "shown"));
    // A StartApp show that came as the fallback gets a label of its own, so it is not merged into
    // the regular StartApp part. A missing "fallback" is null, which does not equal true.
    if (shown == "startapp" && member(call, "fallback") == true) shown = std::string(kStartAppFallbackLabel);
    StackedBar* bar = nullptr;
    // The bar is looked up afresh for each call instead of keeping pointers, because the
    // emplace_back below may move the bars in memory. A bar is added only when none matches, so at
    // most one has this label.
    for (StackedBar& b : bars) bar = b.label == moment ? &b : bar;
    if (bar == nullptr) bar = &bars.emplace_back(StackedBar{moment, {}});
    add_part(*bar, shown, 1);
  }
  sort_parts(bars);
  return bars;
}

// Walks network, then format, then book, and fills two views in one pass: a table row per book,
// and a bar per format with the networks as its parts.
std::string books_html(const json& networks) {
  json rows = json::array();
  std::vector<StackedBar> by_format;
  for (const auto& [network, formats] : networks.items()) {
    for (const auto& [format, book] : formats.items()) {
      json row = {{"network", network}, {"format", format}};
      for (const auto& [key, value] : book.items()) row[key] = value;
      rows.push_back(std::move(row));
      const json& shows = member(book, "shows");
      // The row is already stored, so a book without shows still appears in the table. It adds no
      // part, and a format that no network showed gets no bar.
      if (!shows.is_number() || shows.get<double>() <= 0) continue;
      StackedBar* bar = nullptr;
      for (StackedBar& b : by_format) bar = b.label == format ? &b : bar;
      if (bar == nullptr) bar = &by_format.emplace_back(StackedBar{format, {}});
      add_part(*bar, network, shows.get<double>());
    }
  }
  sort_parts(by_format);
  return svg_stacked_bars("Shows per format and network (the market's books)", by_format, "shows") +
         rows_table(rows, {"network", "format", "requests", "fills", "failures", "fill_rate", "shows", "clicks",
                           "rewards", "seconds"});
}

namespace {

std::string placements(const json& ads) {
  // empty() is true for null as well, so a missing timeline and an empty one both switch the chart
  // to the moments' counts. The two sources are never added together, which would count calls
  // twice.
  const json& timeline = member(ads, "timeline");
  std::string out = svg_stacked_bars("Waterfall per placement: what appeared at each call",
                                     timeline.empty() ? counted_waterfall(ads) : waterfall_bars(timeline), "calls");
  json rows = json::array();
  for (const auto& [moment, p] : member(ads, "placements").items()) {
    json row = {{"moment", moment}};
    for (const auto& [key, value] : p.items()) row[key] = value;
    rows.push_back(std::move(row));
  }
  out +=
      rows_table(rows, {"moment", "walked", "shown", "missed", "fill_rate", "fallbacks", "skipped_platform", "busy"});

  out += "<h3>Networks</h3>" + books_html(member(ads, "networks"));
  std::vector<std::pair<double, std::string>> shows;
  // An impression whose time is not a number is kept at time 0 rather than dropped.
  for (const auto& show : member(ads, "impressions")) {
    shows.emplace_back(member(show, "time").is_number() ? show["time"].get<double>() : 0,
                       json_text(member(show, "network")));
  }
  out += svg_step_lines("Impressions per network over time", "real seconds", "impressions", cumulative_series(shows));
  out += "<h3>Timeline of placement moments</h3>" +
         rows_table(member(ads, "timeline"), {"time", "moment", "believed", "shown", "fallback", "skipped_platform"});
  out += "<h3>Impressions</h3>" + rows_table(member(ads, "impressions"), {"time", "network", "format", "moment"});
  return out;
}

// Describes either window frames in ms or simulation steps in µs. "window" must be exactly true
// for the first, so a missing flag selects the second.
std::string frames(const json& section) {
  const bool window = member(section, "window") == true;
  json top = json::object();
  for (const auto& [key, value] : section.items()) {
    // "series" is drawn as a chart below and "count" stands in the session table, so both stay out
    // of this one.
    if (key != "series" && key != "count") top[key] = value;
  }
  std::string out = key_value_table(
      top, {"window", "drawn", "frames_per_second", "frame_ms", "over_one_sixtieth", "steps", "step_cpu_us"});
  Series series{window ? "frame time" : "step CPU time", {}};
  for (const auto& point : member(section, "series")) {
    // Only arrays of two numbers become points, such as [12.5, 16.7]. Other elements are skipped,
    // and if nothing is left there is no chart.
    if (point.is_array() && point.size() == 2 && point[0].is_number() && point[1].is_number()) {
      series.points.emplace_back(point[0].get<double>(), point[1].get<double>());
    }
  }
  if (!series.points.empty()) {
    out += svg_line_chart(window ? "Frame times (the slowest frame of each stretch)"
                                 : "CPU time of a simulation step (the slowest of each stretch)",
                          "real seconds", window ? "ms" : "µs", {series});
  }
  return out;
}

// Gives each run a bar of its own even when a level is replayed: the running number keeps the
// labels apart, as in "#1 levels 3" and "#2 levels 3". The single part is named after the outcome
// and measures the duration.
std::string levels(const json& runs) {
  std::vector<StackedBar> bars;
  int n = 0;
  for (const auto& run : runs) {
    ++n;
    const std::string label =
        "#" + std::to_string(n) + " " + json_text(member(run, "mode")) + " " + json_text(member(run, "level"));
    // A run without a numeric duration counts as 0 seconds, and a negative one is raised to 0 when
    // the bar is made.
    const double duration = member(run, "duration").is_number() ? run["duration"].get<double>() : 0;
    bars.push_back({label, {{json_text(member(run, "outcome")), std::max(duration, 0.0)}}});
  }
  return svg_stacked_bars("Level outcomes (bar: seconds played)", bars, "s") +
         rows_table(runs, {"mode", "manager", "level", "outcome", "started", "duration", "kills", "shots_fired",
                           "hits_taken", "cash"});
}

// Takes just seconds and positions from an entry, so other fields do not reach the table. Unlike
// in books_html, a network with no time still gets a bar, of value 0.
std::string banners(const json& section) {
  json rows = json::array();
  std::vector<StackedBar> bars;
  for (const auto& [network, entry] : section.items()) {
    rows.push_back(
        {{"network", network}, {"seconds", member(entry, "seconds")}, {"positions", member(entry, "positions")}});
    const double seconds = member(entry, "seconds").is_number() ? entry["seconds"].get<double>() : 0;
    bars.push_back({network, {{network, seconds}}});
  }
  return svg_stacked_bars("Banner time on screen", bars, "s") + rows_table(rows, {"network", "seconds", "positions"});
}

// "documents" is a list and goes to the row table; the remaining keys form the two-column table
// above it.
std::string chain(const json& section) {
  json top = json::object();
  for (const auto& [key, value] : section.items()) {
    if (key != "documents") top[key] = value;
  }
  return key_value_table(top, {"online_at_start", "online_at_end", "complete", "ads_object"}) +
         rows_table(member(section, "documents"),
                    {"kind", "source", "requested", "status", "bytes", "time", "applied", "why_not", "error"});
}

// The same split as in chain(), with "entries" as the list.
std::string cache(const json& section) {
  json top = json::object();
  for (const auto& [key, value] : section.items()) {
    if (key != "entries") top[key] = value;
  }
  return key_value_table(top, {"listed", "walked", "downloads", "hits", "errors", "not_images"}) +
         rows_table(member(section, "entries"), {"list", "url", "file", "cached", "downloaded", "image", "error"});
}

std::string log_lines(const json& section) {
  const std::vector<std::string> columns = {"text", "count", "first"};
  // Both inner braces are pairs that start with a string, so the json constructor makes an object
  // of them, not an array.
  return key_value_table(json{{"errors", member(section, "errors")}, {"warnings", member(section, "warnings")}}) +
         "<h3>Errors</h3>" + rows_table(member(section, "error_lines"), columns) + "<h3>Warnings</h3>" +
         rows_table(member(section, "warning_lines"), columns);
}

}  // namespace

bool is_html_path(const std::string& path) {
  std::string lower = path;
  // The cast to unsigned char is needed because tolower is undefined for negative char values
  // other than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.ends_with(".html") || lower.ends_with(".htm");
}

// The summary is always added; the other sections wait for contains(), because operator[] on a
// const json requires the key to exist. The order of these calls is the order on the page.
std::string session_report_html(const json& report) {
  HtmlPage page("fps-game session report");
  // What a publisher reads first comes first: the ads, then how the session ran.
  page.add_section("summary", "Session", summary(report));
  if (report.contains("ads")) page.add_section("ads", "Ads", placements(report["ads"]));
  if (report.contains("banners")) page.add_section("banners", "Banners", banners(report["banners"]));
  if (report.contains("levels")) page.add_section("levels", "Levels", levels(report["levels"]));
  if (report.contains("frames")) page.add_section("frames", "Frames", frames(report["frames"]));
  if (report.contains("config_chain"))
    page.add_section("config_chain", "Configuration chain", chain(report["config_chain"]));
  if (report.contains("promo_cache")) page.add_section("promo_cache", "Promotion cache", cache(report["promo_cache"]));
  if (report.contains("log")) page.add_section("log", "Errors and warnings", log_lines(report["log"]));
  if (report.contains("scenes")) {
    page.add_section("scenes", "Scenes", rows_table(report["scenes"], {"name", "index", "mode", "real_time"}));
  }
  if (report.contains("settings")) page.add_section("settings", "Settings", key_value_table(report["settings"]));
  return page.html();
}

}  // namespace fps::app
