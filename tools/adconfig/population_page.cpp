/*
 * Builds the HTML report of a run from its totals. The figure definitions, placements and networks
 * are worked out once over the groups of all chains, so each section shows the same rows in the
 * same order. One section is made for the sum of the segments and one for each segment, either
 * with a single chain's values or with both chains and their difference. In a comparison each
 * difference goes into the table, and some also go, as a percentage of A, into one of two plots
 * drawn as SVG text.
 */
#include "tools/adconfig/population_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/html_page.h"
#include "report/svg_chart.h"
#include "tools/adconfig/population_figures.h"

namespace fps::tool {
namespace {

using nlohmann::json;

// One decimal is enough for pixel positions and keeps the SVG short.
std::string svg_number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Impressions per session of each placement, by network; `suffix` tells the chains apart.
void add_bars(std::vector<app::StackedBar>& bars, const GroupSums& group, const std::vector<std::string>& placements,
              const std::vector<std::string>& networks, const std::string& suffix) {
  // A placement gets its bar even when no network has impressions there, so the bars of A and B
  // stay comparable one by one. Networks at zero are left out of the bar's parts.
  for (const std::string& p : placements) {
    app::StackedBar bar{p + suffix, {}};
    for (const std::string& n : networks) {
      const double value = per_session(group, "pair." + p + "." + n).value;
      if (value > 0) bar.parts.push_back({n, value});
    }
    bars.push_back(std::move(bar));
  }
}

std::string interval_cell(const Estimate& e, bool sign = false) {
  // An estimate lacking either end gives an empty cell, not half an interval.
  if (!e.low || !e.high) return "";
  return figure_number(*e.low, sign) + " to " + figure_number(*e.high, sign);
}

// One row per difference: its interval as a share of the first chain's figure, a line
// through 0, a dot at the difference; green where the second chain is better, red where worse.
std::string svg_differences(const std::string& title, const std::vector<std::string>& labels,
                            const std::vector<Estimate>& shares, const std::vector<std::string>& verdicts) {
  // Starting at 1 keeps the division in x_of away from 0 when all differences are 0 or there are
  // no rows.
  double reach = 1;  // percent either side of 0
  for (const Estimate& e : shares) {
    // A missing end counts as 0, which can never widen the reach.
    for (double v : {e.value, e.low.value_or(0), e.high.value_or(0)}) reach = std::max(reach, std::fabs(v));
  }
  // The extra tenth leaves room beyond the widest interval; the cap keeps one huge percentage from
  // squeezing the other rows flat. With a largest value of 20 the reach is 22.
  reach = std::min(reach * 1.1, 1000.0);
  const double left = 260, width = 420, row = 20, top = 40;
  // Five rows give 40 + 5 * 20 + 30 = 170: the title above, the scale marks below.
  const double height = top + row * static_cast<double>(labels.size()) + 30;
  // Maps a percentage to a horizontal position: 0 lies at 260 + 210 = 470, and -reach and reach at
  // 260 and 680. The clamp puts values beyond the cap on the edge instead of over the labels or
  // outside the picture.
  auto x_of = [&](double percent) {
    return left + width / 2 + std::clamp(percent, -reach, reach) / reach * (width / 2);
  };
  std::string svg = "<svg width=\"" + svg_number(left + width + 40) + "\" height=\"" + svg_number(height) +
                    "\" viewBox=\"0 0 " + svg_number(left + width + 40) + " " + svg_number(height) +
                    "\" role=\"img\" font-family=\"sans-serif\"><title>" + app::html_escape(title) +
                    "</title><text x=\"8\" y=\"16\" font-size=\"13\" font-weight=\"bold\">" + app::html_escape(title) +
                    "</text>";
  svg += "<line x1=\"" + svg_number(x_of(0)) + "\" y1=\"" + svg_number(top - 10) + "\" x2=\"" + svg_number(x_of(0)) +
         "\" y2=\"" + svg_number(height - 25) + "\" stroke=\"#888\"/>";
  for (double mark : {-reach, reach}) {
    char text[32];
    // Dividing by 1.1 takes the extra room off again, so the mark names the largest value: a reach
    // of 22 is marked "+20%" at 470 + 20 / 22 * 210, about 661.
    std::snprintf(text, sizeof text, "%+.0f%%", mark / 1.1);
    svg += "<text x=\"" + svg_number(x_of(mark / 1.1)) + "\" y=\"" + svg_number(height - 8) +
           "\" font-size=\"11\" text-anchor=\"middle\">" + text + "</text>";
  }
  // Labels, shares and verdicts are read with the same index, so the three lists must have equal
  // length and order, as Plotted::add keeps them.
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double y = top + row * static_cast<double>(i) + row / 2;
    const Estimate& e = shares[i];
    // The last colour takes what remains, the "more" and "fewer" of neutral figures.
    const std::string colour = verdicts[i] == "better"                ? "#59a14f"
                               : verdicts[i] == "worse"               ? "#e15759"
                               : verdicts[i] == "no clear difference" ? "#888888"
                                                                      : "#4e79a7";
    svg += "<text x=\"" + svg_number(left - 8) + "\" y=\"" + svg_number(y + 4) +
           "\" font-size=\"11\" text-anchor=\"end\">" + app::html_escape(labels[i]) + "</text>";
    if (e.low && e.high) {
      svg += "<line x1=\"" + svg_number(x_of(*e.low)) + "\" y1=\"" + svg_number(y) + "\" x2=\"" +
             svg_number(x_of(*e.high)) + "\" y2=\"" + svg_number(y) + "\" stroke=\"" + colour +
             "\" stroke-width=\"3\"/>";
    }
    // Drawn after the interval so that the dot lies on top of the line; a row without an interval
    // still gets its dot.
    svg += "<circle cx=\"" + svg_number(x_of(e.value)) + "\" cy=\"" + svg_number(y) + "\" r=\"4\" fill=\"" + colour +
           "\"/>";
  }
  return svg + "</svg>";
}

// The headline figures (not one placement's or one network's impressions).
bool headline(const FigureDefinition& definition) {
  // Keys of other figures pass at once. "impressions.per_session" has one dot and passes,
  // "impressions.pause.per_session" has two and does not.
  return definition.key.rfind("impressions.", 0) != 0 ||
         std::count(definition.key.begin(), definition.key.end(), '.') == 1;
}

// A table whose columns stay in the order given.
std::string table(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
  std::string out = "<table><tr>";
  for (const std::string& column : columns) out += "<th>" + app::html_escape(column) + "</th>";
  out += "</tr>\n";
  for (const std::vector<std::string>& row : rows) {
    out += "<tr>";
    // Escaping happens here, so callers pass plain text; labels such as "none" per session contain
    // quotes.
    for (const std::string& cell : row) out += "<td>" + app::html_escape(cell) + "</td>";
    out += "</tr>\n";
  }
  return out + "</table>\n";
}

// The differences of some figures, each as a share of A's figure, for the plot.
struct Plotted {
  // Parallel lists: add appends to all three or to none, and svg_differences depends on that.
  std::vector<std::string> labels, verdicts;
  std::vector<Estimate> shares;
  void add(const FigureDefinition& definition, const Estimate& a, const Estimate& diff, const std::string& said) {
    // A share of 0 does not exist, so such a figure is missing from the plot, though its row stays
    // in the table.
    if (a.value == 0) return;
    // With 2.0 for A and a difference of -0.5 the share is -25 percent. The ends are divided by
    // A's value as well, which is taken as fixed: its own interval plays no part.
    Estimate share{diff.value / a.value * 100, {}, {}};
    if (diff.low && diff.high) {
      share.low = *diff.low / a.value * 100;
      share.high = *diff.high / a.value * 100;
      // Dividing by a negative number turns the order of the ends round; the swap puts the lower
      // one first again.
      if (a.value < 0) std::swap(share.low, share.high);
    }
    labels.push_back(definition.label);
    shares.push_back(share);
    verdicts.push_back(said);
  }
};

std::string single_section(const GroupSums& group, const std::vector<FigureDefinition>& definitions,
                           const std::vector<std::string>& placements, const std::vector<std::string>& networks,
                           int days) {
  std::vector<app::StackedBar> bars;
  add_bars(bars, group, placements, networks, "");
  std::vector<std::vector<std::string>> rows;
  for (const FigureDefinition& definition : definitions) {
    // The definitions cover the whole run, so a segment may get rows for placements or networks it
    // did not see itself.
    const Estimate e = figure(group, definition, days);
    rows.push_back({definition.label, figure_number(e.value), interval_cell(e)});
  }
  return app::paragraph(std::to_string(group.players) + " players, " +
                        std::to_string(static_cast<long long>(group.sessions.sum)) + " sessions") +
         app::svg_stacked_bars("Impressions per session by placement and network", bars, "per session") +
         table({"figure", "value", "95% interval"}, rows);
}

std::string compare_section(const GroupSums& a, const GroupSums& b, const GroupSums& d,
                            const std::vector<FigureDefinition>& definitions,
                            const std::vector<std::string>& placements, const std::vector<std::string>& networks,
                            int days) {
  std::vector<app::StackedBar> bars;
  // Two calls put all bars of A before those of B; the suffix is what tells two bars of one
  // placement apart.
  add_bars(bars, a, placements, networks, " (A)");
  add_bars(bars, b, placements, networks, " (B)");
  std::vector<std::vector<std::string>> rows;
  Plotted headlines, impressions;
  for (const FigureDefinition& definition : definitions) {
    // Both chains play the same sessions, so this figure has nothing to compare.
    if (definition.kind == FigureDefinition::Kind::sessions_per_day) continue;
    const Estimate ea = figure(a, definition, days);
    // Passing true keeps the ends below 0; without it a clear loss would be cut off at 0 and lose
    // its verdict.
    const Estimate diff = figure(d, definition, days, true);
    const std::string said = verdict(definition, diff);
    rows.push_back({definition.label, figure_number(ea.value), figure_number(figure(b, definition, days).value),
                    figure_number(diff.value, true), interval_cell(diff, true), said});
    // The first plot takes the headline figures, the second the per-session impressions of one
    // placement or one network (two dots). Pairs and their player-day versions appear only in the
    // table, which keeps the plots short.
    if (headline(definition)) {
      headlines.add(definition, ea, diff, said);
    } else if (definition.kind == FigureDefinition::Kind::per_session &&
               std::count(definition.key.begin(), definition.key.end(), '.') == 2) {
      impressions.add(definition, ea, diff, said);
    }
  }
  return app::paragraph(std::to_string(a.players) + " players, " +
                        std::to_string(static_cast<long long>(a.sessions.sum)) +
                        " sessions, each played with both chains") +
         app::svg_stacked_bars("Impressions per session by placement and network, A and B", bars, "per session") +
         svg_differences("B - A as a share of A, with 95% intervals", headlines.labels, headlines.shares,
                         headlines.verdicts) +
         svg_differences("Impressions per session by placement and by network: B - A as a share of A",
                         impressions.labels, impressions.shares, impressions.verdicts) +
         table({"figure", "A", "B", "B - A", "95% interval", "verdict"}, rows);
}

}  // namespace

std::string population_html(const PopulationRunInfo& info, const PopulationTotals& totals) {
  // These point into totals, which has to outlive them. The groups of differences are not needed
  // to find the names.
  std::vector<const GroupSums*> groups;
  for (const GroupSums& g : totals.chain) groups.push_back(&g);
  for (const GroupSums& g : totals.compare) groups.push_back(&g);
  const std::vector<FigureDefinition> definitions = figure_definitions(groups);
  const std::vector<std::string> placements = placements_seen(groups);
  const std::vector<std::string> networks = networks_seen(groups);
  const bool comparing = !totals.compare.empty();

  app::HtmlPage page(comparing ? "adconfig simulate: A/B over a population" : "adconfig simulate: a population");
  json run = {{"population", info.population},
              {"players", info.players},
              {"days", info.days},
              {"seed", info.seed},
              {comparing ? "A" : "chain", info.chain}};
  if (comparing) run["B"] = info.compare;
  if (info.shard) run["shard"] = std::to_string(info.shard->first) + "/" + std::to_string(info.shard->second);
  page.add_section("run", "Run", app::key_value_table(run));

  // Adds one section. With all set the segments are summed and index is not read; otherwise index
  // picks the same segment from each list, so compare and difference need an entry for every entry
  // of chain.
  auto section = [&](const std::string& id, const std::string& heading, std::size_t index, bool all) {
    const GroupSums a = all ? overall(totals.chain) : totals.chain[index];
    if (!comparing) {
      page.add_section(id, heading, single_section(a, definitions, placements, networks, info.days));
      return;
    }
    const GroupSums b = all ? overall(totals.compare) : totals.compare[index];
    const GroupSums d = all ? overall(totals.difference) : totals.difference[index];
    page.add_section(id, heading, compare_section(a, b, d, definitions, placements, networks, info.days));
  };
  section("overall", "Overall", 0, true);
  // Section ids count from 1. The names are taken by the same index, so info.segments must be at
  // least as long as totals.chain.
  for (std::size_t i = 0; i < totals.chain.size(); ++i) {
    section("segment-" + std::to_string(i + 1), "Segment " + info.segments[i], i, false);
  }
  return page.html();
}

}  // namespace fps::tool
