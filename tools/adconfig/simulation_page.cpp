#include "tools/adconfig/simulation_page.h"

#include <map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/html_page.h"
#include "report/svg_chart.h"

namespace fps::tool {

std::string simulation_html(const SimulationResult& result, const std::string& heading) {
  using app::StackedBar;
  using nlohmann::json;
  app::HtmlPage page("adconfig simulate");

  // Per moment, what its calls ended in, in the order the moments first came.
  std::vector<std::string> order;
  std::map<std::string, std::map<std::string, double>> outcomes;
  std::vector<std::pair<double, std::string>> impressions;
  json rows = json::array();
  for (const SimulatedMoment& m : result.moments) {
    const std::string moment = moment_name(m.moment);
    if (!outcomes.contains(moment)) order.push_back(moment);
    outcomes[moment][m.shown] += 1;
    if (m.shown != "none" && m.shown != "off") impressions.emplace_back(m.time, m.shown);
    rows.push_back({{"time", m.time},
                    {"moment", moment},
                    {"order", m.order ? json(*m.order) : json(nullptr)},
                    {"shown", m.shown},
                    {"fallback", m.fallback}});
  }
  std::vector<StackedBar> bars;
  for (const std::string& moment : order) {
    StackedBar bar{moment, {}};
    for (const auto& [shown, n] : outcomes[moment]) bar.parts.push_back({shown, n});
    bars.push_back(std::move(bar));
  }
  page.add_section("summary", "Simulation",
                   app::paragraph(heading) + app::key_value_table(json{{"online", result.online},
                                                                       {"moments", result.moments.size()},
                                                                       {"fallbacks", result.fallbacks},
                                                                       {"nothing_shown", result.nothing_shown},
                                                                       {"rewards", result.rewards},
                                                                       {"simulated_seconds", result.simulated_seconds}}));
  page.add_section("placements", "Waterfall per placement",
                   app::svg_stacked_bars("What each moment's calls showed", bars, "calls"));
  page.add_section("impressions", "Impressions",
                   app::svg_step_lines("Full-screen impressions per network over time", "simulated seconds",
                                       "impressions", app::cumulative_series(impressions)));
  json networks = json::array();
  for (const auto& [network, loads] : result.loads) {
    const auto shows = result.shows.find(network);
    networks.push_back({{"network", network}, {"loads", loads}, {"shows", shows == result.shows.end() ? 0 : shows->second}});
  }
  for (const auto& [network, shows] : result.shows) {
    if (!result.loads.contains(network)) networks.push_back({{"network", network}, {"loads", 0}, {"shows", shows}});
  }
  page.add_section("networks", "Networks", app::rows_table(networks));
  page.add_section("moments", "Moments", app::rows_table(rows));
  return page.html();
}

}  // namespace fps::tool
