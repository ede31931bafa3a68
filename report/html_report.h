#pragma once
// The session report as one self-contained HTML page: the same sections as the JSON report,
// as tables, with inline SVG charts of the waterfall per placement, impressions per network
// over time and the level outcomes.

#include <string>

#include <nlohmann/json.hpp>

namespace fps::app {

std::string session_report_html(const nlohmann::json& report);

// True when `path` ends in ".html" or ".htm" (any case): --report writes HTML then.
bool is_html_path(const std::string& path);

}  // namespace fps::app
