#pragma once
// Small charts as inline SVG text, for the HTML reports of fps-game and adconfig simulate:
// no script, no external resource, the same input gives the same bytes. Colours come from a
// fixed palette by label, so a network keeps its colour across the charts of a page.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fps::app {

// Text for HTML content and attribute values (& < > " ').
std::string html_escape(std::string_view text);

// "#4e79a7"-style colour of a label (the same label, the same colour).
std::string chart_colour(std::string_view label);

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

// Cumulative counts: one series per label from (time, label) events, each rising by one.
std::vector<Series> cumulative_series(const std::vector<std::pair<double, std::string>>& events);

}  // namespace fps::app
