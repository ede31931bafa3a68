#pragma once
// The session report as one self-contained HTML page: the same sections as the JSON report,
// as tables, with inline SVG charts of the waterfall per placement, impressions per network
// over time, the books, the frame times and the level outcomes.

#include <string>

#include <vector>

#include <nlohmann/json.hpp>

#include "report/svg_chart.h"

namespace fps::app {

std::string session_report_html(const nlohmann::json& report);

// The pieces both pages share, so a moment and a book read the same on each:
// the waterfall per placement from timeline entries ({"moment", "shown", "fallback"}), by
// what appeared, a StartApp show of the fallback rotation apart;
std::vector<StackedBar> waterfall_bars(const nlohmann::json& timeline);
// the market's books ({"<keyword>": {"<format>": {"requests", ...}}}) as a chart of shows
// per format and network and a table.
std::string books_html(const nlohmann::json& networks);

// True when `path` ends in ".html" or ".htm" (any case): --report writes HTML then.
bool is_html_path(const std::string& path);

}  // namespace fps::app
