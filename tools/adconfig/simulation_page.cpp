/*
 * Reshapes a finished simulation into the JSON that the report builders take, so the charts and
 * tables are drawn by code shared with other reports. One pass over the moments fills both the
 * timeline, with a row for each moment, and the shorter list of impressions. The sections are then
 * built from these, the books and the totals. The result is returned as a string, and saving it is
 * left to the caller.
 */
#include "tools/adconfig/simulation_page.h"

#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/ads_report.h"
#include "report/html_page.h"
#include "report/html_report.h"
#include "report/svg_chart.h"

namespace fps::tool {

std::string simulation_html(const SimulationResult& result, const std::string& heading) {
  using nlohmann::json;
  app::HtmlPage page("adconfig simulate");

  // The moments as the session report's timeline has them: what appeared at each.
  json timeline = json::array();
  std::vector<std::pair<double, std::string>> impressions;
  for (const SimulatedMoment& m : result.moments) {
    // "none", "off" and "busy" count as no impression, though such moments still get their
    // timeline row. A moment at 90 s showing admob adds (90, "admob").
    if (m.shown != "none" && m.shown != "off" && m.shown != "busy") impressions.emplace_back(m.time, m.shown);
    timeline.push_back({{"time", m.time},
                        {"moment", moment_name(m.moment)},
                        {"order", m.order ? json(*m.order) : json(nullptr)},
                        {"believed", m.believed},
                        {"shown", m.shown},
                        {"fallback", m.fallback},
                        {"skipped_platform", m.skipped_platform}});
  }
  // Must start as an object, so that a run without books passes {} and not null to books_html.
  json networks = json::object();
  for (const auto& [network, formats] : result.books) {
    for (const auto& [format, book] : formats) networks[network][format] = app::book_json(book);
  }
  // Here "moments" is only their number; the rows themselves come in the last section.
  page.add_section("summary", "Simulation",
                   app::paragraph(heading) +
                       app::key_value_table(json{{"online", result.online},
                                                 {"moments", result.moments.size()},
                                                 {"fallbacks", result.fallbacks},
                                                 {"nothing_shown", result.nothing_shown},
                                                 {"missed", result.missed},
                                                 {"skipped_platform", result.skipped_platform},
                                                 {"outside_moments", result.outside_moments},
                                                 {"rewards", result.rewards},
                                                 {"simulated_seconds", result.simulated_seconds}},
                                            {"online", "moments", "nothing_shown", "missed", "fallbacks",
                                             "skipped_platform", "outside_moments", "rewards", "simulated_seconds"}));
  // The bars and the table of moments are fed from the same timeline, so they cover the same
  // moments, including those without an impression.
  page.add_section("placements", "Waterfall per placement",
                   app::svg_stacked_bars("What appeared at each moment", app::waterfall_bars(timeline), "calls"));
  page.add_section("impressions", "Impressions",
                   app::svg_step_lines("Full-screen impressions per moment and network over time", "simulated seconds",
                                       "impressions", app::cumulative_series(impressions)));
  page.add_section("networks", "Networks", app::books_html(networks));
  page.add_section(
      "moments", "Moments",
      app::rows_table(timeline, {"time", "moment", "order", "believed", "shown", "fallback", "skipped_platform"}));
  return page.html();
}

}  // namespace fps::tool
