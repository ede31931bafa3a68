#pragma once
// Small charts as inline SVG text, for the HTML reports of fps-game and adconfig simulate:
// no script, no external resource, the same input gives the same bytes. Colours come from a
// fixed palette by label, so a network keeps its colour across the charts of every page;
// bars carry their counts as text, so the colours are never the only way to read them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fps::app {

// Text for HTML content and attribute values (& < > " ').
std::string html_escape(std::string_view text);

// The labels of what the house card and StartApp's fallback rotation showed in charts.
inline constexpr std::string_view kHouseCardLabel = "myinster";
inline constexpr std::string_view kStartAppFallbackLabel = "startapp (fallback)";

// "#0072B2"-style colour of a label (the same label, the same colour, on every page): each
// network, the house card, StartApp's fallback, "none", "off", "busy", "won" and "failed"
// have fixed colours of their own, distinct from each other.
std::string chart_colour(std::string_view label);
// The labels with fixed colours, for tests and legends.
std::vector<std::string> fixed_colour_labels();

struct BarPart {
  std::string label;
  double value = 0;
};

struct StackedBar {
  std::string label;
  std::vector<BarPart> parts;
};

// One horizontal bar per entry, its parts side by side, with a legend of the part labels.
// `unit` is written after each bar's total ("calls", "s").
std::string svg_stacked_bars(const std::string& title, const std::vector<StackedBar>& bars, const std::string& unit);

struct Series {
  std::string label;
  std::vector<std::pair<double, double>> points;  // (x, y), x ascending
};

// Step lines on shared axes (x from 0 to the largest x, y from 0 to the largest y), with a legend.
std::string svg_step_lines(const std::string& title, const std::string& x_label, const std::string& y_label,
                           const std::vector<Series>& series);

// Straight lines from point to point on the same axes (frame times).
std::string svg_line_chart(const std::string& title, const std::string& x_label, const std::string& y_label,
                           const std::vector<Series>& series);

// Cumulative counts: one series per label from (time, label) events, each rising by one.
std::vector<Series> cumulative_series(const std::vector<std::pair<double, std::string>>& events);

}  // namespace fps::app
