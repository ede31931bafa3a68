#pragma once
// adconfig simulate --population --html (and merge --html): the run as one self-contained
// HTML page (inline SVG, no script, nothing loaded from elsewhere). Per group (overall, then
// each segment): the impressions per session by placement and network as bars and the
// figures with their intervals; for a comparison both chains side by side and the
// differences plotted with their intervals, as a share of the first chain's figure.

#include <string>

#include "tools/adconfig/population_report.h"

namespace fps::tool {

std::string population_html(const PopulationRunInfo& info, const PopulationTotals& totals);

}  // namespace fps::tool
